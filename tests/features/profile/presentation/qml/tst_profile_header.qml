import QtQuick
import QtQuick.Window
import QtTest
import QtQuick.Templates as T
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

// The profile header on its own: texts, the fixed card, its clocks and when
// they run, and the picture action.
Item {
    id: root
    width: 800
    height: 600

    T.StackView { id: stack; anchors.fill: parent }
    SnackbarHost { id: snacks; anchors.fill: parent; z: 10 }

    Component {
        id: pageComponent
        Item {
            property alias header: header
            Header {
                id: header
                objectName: "header"
                x: 20
                y: 20
                width: 720
                fullName: "Kovács Anna"
                email: "anna@example.com"
                initials: "KA"
                snackHost: snacks
            }
        }
    }
    Component { id: coverComponent; Rectangle { color: "white" } }
    Component {
        id: dialogComponent
        ModalDialog { title: "Párbeszéd"; Text { text: "tartalom" } }
    }
    Component { id: gradientComponent; SlideGradient {} }

    TestCase {
        name: "ProfileHeader"
        when: windowShown

        function openHeader(properties) {
            const page = stack.push(pageComponent, {}, T.StackView.Immediate)
            verify(page)
            const header = page.header
            for (const key in properties || {})
                header[key] = properties[key]
            waitForRendering(header)
            return header
        }
        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function init() {
            // the header shows the signed-in account's avatar
            verify(Backend.settle())
            if (!App.account)
                verify(Backend.signIn("Kovács Anna", "anna@example.com"))
            Theme.setMode("light")
            Theme.finishTransition()
        }
        function cleanup() {
            stack.clear(T.StackView.Immediate)
            snacks.hideCurrent()
        }

        function test_texts_data() {
            return [
                { tag: "name", fullName: "Kovács Anna", shown: "Kovács Anna" },
                { tag: "name kept untrimmed", fullName: " Kovács Anna ", shown: " Kovács Anna " },
                { tag: "empty name: the sample", fullName: "", shown: "Szabó Eszter" },
                { tag: "blank name: the sample", fullName: "   ", shown: "Szabó Eszter" },
            ]
        }
        function test_texts(data) {
            const header = openHeader({ fullName: data.fullName })
            compare(child(header, "headerName").text, data.shown)
            compare(child(header, "headerEmail").text, "anna@example.com")
            compare(child(header, "avatarInitials").text, "KA")
            // no date known: no member-since line
            compare(child(header, "headerMemberSince").visible, false)
        }

        function test_memberSince() {
            const header = openHeader({ createdAt: new Date(2021, 5, 1, 12, 0, 0) })
            compare(child(header, "headerMemberSince").visible, true)
            compare(child(header, "headerMemberSince").text, "Tag 2021. óta")
            header.createdAt = undefined
            compare(child(header, "headerMemberSince").visible, false)
        }

        // Played once when made: a new name for the same header does not replay it.
        function test_entryOnce() {
            const header = openHeader()
            verify(header.entryAnimation.running)
            compare(header.entryAnimation.duration, 550)
            verify(header.opacity < 1)
            tryCompare(header.entryAnimation, "running", false, 2000)
            compare(header.opacity, 1)
            compare(header.transform[0].y, 0)
            header.fullName = "Nagy Béla"
            header.email = "bela@example.com"
            wait(20)
            verify(!header.entryAnimation.running)
            compare(header.opacity, 1)
        }

        function test_entryRises16() {
            const header = openHeader()
            header.entryAnimation.stop()
            header.entry = 0
            compare(header.opacity, 0)
            compare(header.transform[0].y, 16)
            header.entry = 0.5
            compare(header.transform[0].y, 8)
            // an overshooting value keeps the opacity within 0–1
            header.entry = 1.2
            compare(header.opacity, 1)
        }

        // The clocks run only while the card can be seen.
        function test_clocksRunOnlyWhileSeen() {
            const header = openHeader()
            const clocks = [header.shimmer.animation, header.avatar.animation]
            for (const clock of clocks) verify(clock.running)

            // another page on top
            stack.push(coverComponent, {}, T.StackView.Immediate)
            for (const clock of clocks) tryCompare(clock, "running", false)
            stack.pop(T.StackView.Immediate)
            for (const clock of clocks) tryCompare(clock, "running", true)

            // a dialog on top
            const dialog = createTemporaryObject(dialogComponent, root)
            dialog.open()
            for (const clock of clocks) tryCompare(clock, "running", false)
            compare(header.activity.covered, true)
            dialog.close()
            for (const clock of clocks) tryCompare(clock, "running", true)

            // the window minimised
            const window = root.Window.window
            window.showMinimized()
            for (const clock of clocks) tryCompare(clock, "running", false)
            window.showNormal()
            for (const clock of clocks) tryCompare(clock, "running", true)

            // the header hidden
            header.visible = false
            for (const clock of clocks) tryCompare(clock, "running", false)
        }

        function test_shimmerSweepsFromRightToLeft() {
            const gradient = gradientComponent.createObject(root, { span: 720 })
            gradient.slidePercent = 1 - 2 * 0
            compare(gradient.x1, 720)
            compare(gradient.x2, 1440)
            gradient.slidePercent = 1 - 2 * 1
            compare(gradient.x1, -720)
            compare(gradient.x2, 0)
            compare(gradient.y1, gradient.y2)
            gradient.destroy()
            // a sweep of 1540 ms and a rest of 1260 ms: 55 % of 2800
            const header = openHeader()
            const sweep = header.shimmer.animation
            let period = 0
            for (let i = 0; i < sweep.animations.length; ++i) period += sweep.animations[i].duration
            compare(period, 2800)
            compare(sweep.animations[0].duration / period, 0.55)
            verify(sweep.loops < 0, "repeats without end")
        }

        // The band brightens the card by white at 0.22 where it peaks, the
        // rounded ends included, and never what lies outside the corners.
        // Peaks: t = 0.5 at the middle, t ≈ 0.744 at x = 8, t ≈ 0.256 at x = w − 8.
        function test_shimmerBandInsideTheRoundedCard_data() {
            return [
                { tag: "peak over the middle", t: 0.5, x: 360, y: 52, lit: true },
                { tag: "peak over the left end", t: (1 + 352 / 720) / 2, x: 8, y: 52, lit: true },
                { tag: "peak over the right end", t: (1 - 352 / 720) / 2, x: 712, y: 52, lit: true },
                { tag: "left end, next to the curve", t: (1 + 352 / 720) / 2, x: 2, y: 12, lit: true },
                { tag: "outside the top-left corner", t: (1 + 352 / 720) / 2, x: 1, y: 1, lit: false },
                { tag: "outside the bottom-left corner", t: (1 + 352 / 720) / 2, x: 1, y: -2, lit: false },
                { tag: "outside the top-right corner", t: (1 - 352 / 720) / 2, x: 718, y: 1, lit: false },
                { tag: "away from the band", t: 0.5, x: 600, y: 52, lit: false },
                { tag: "at rest: off the card", t: 0, x: 712, y: 52, lit: false },
            ]
        }
        function test_shimmerBandInsideTheRoundedCard(data) {
            const header = openHeader()
            tryCompare(header.entryAnimation, "running", false, 2000)
            header.avatar.running = false
            header.shimmer.running = false
            header.shimmer.t = 1 // off the card
            waitForRendering(header)
            const y = data.y < 0 ? header.height + data.y : data.y
            const before = grabImage(header).pixel(data.x, y)
            header.shimmer.t = data.t
            waitForRendering(header)
            const after = grabImage(header).pixel(data.x, y)
            const lit = c => c + 0.22 * (1 - c)
            const near = (a, b) => Math.abs(a - b) < 0.02
            if (data.lit) {
                verify(near(after.r, lit(before.r)) && near(after.g, lit(before.g)) && near(after.b, lit(before.b)),
                       "lit " + before + " → " + after)
            } else {
                verify(near(after.r, before.r) && near(after.g, before.g) && near(after.b, before.b)
                       && near(after.a, before.a), "unchanged " + before + " → " + after)
            }
        }

        // The card's navy gradient, the same in both themes.
        function test_fixedCardInBothThemes_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }]
        }
        function test_fixedCardInBothThemes(data) {
            Theme.setMode(data.mode)
            Theme.finishTransition()
            const header = openHeader()
            tryCompare(header.entryAnimation, "running", false, 2000)
            header.shimmer.running = false
            header.shimmer.t = 1 // the band rests off the card
            header.avatar.running = false
            waitForRendering(header)
            const image = grabImage(header)
            const near = (pixel, hex) => {
                const c = Qt.color(hex)
                return Math.abs(pixel.r - c.r) < 0.03 && Math.abs(pixel.g - c.g) < 0.03 && Math.abs(pixel.b - c.b) < 0.03
            }
            const topLeft = image.pixel(18, 4), bottomRight = image.pixel(header.width - 18, header.height - 4)
            verify(near(topLeft, "#0E1424"), "top left " + topLeft)
            verify(near(bottomRight, "#1B2440"), "bottom right " + bottomRight)
            // the rounded corner shows what lies behind the card
            verify(!near(image.pixel(1, 1), "#0E1424"), "corner")
        }

        function test_cameraBadgeReachesBeyondTheAvatar() {
            const header = openHeader()
            const badge = child(header, "cameraBadge")
            const avatar = child(header, "headerAvatar")
            const b = badge.mapToItem(avatar, 0, 0)
            compare(b.x + badge.width, avatar.width + 2)
            compare(b.y + badge.height, avatar.height + 2)
        }

        // A tap opens the file panel; a file that cannot be used says so in a
        // snack bar added beside the one on screen.
        function test_pickFromTheAvatar() {
            const header = openHeader()
            const opened = signalSpy.createObject(root, { target: App.imagePicker, signalName: "openRequested" })
            mouseClick(header.avatar)
            compare(opened.count, 1)
            snacks.showMessage("Előző üzenet")
            App.imagePicker.accept("file:///nincs/ilyen/kep.png")
            tryCompare(snacks, "pendingCount", 1)
            compare(snacks.currentText, "Előző üzenet")
            snacks.hideCurrent()
            tryCompare(snacks, "currentText", "Nem sikerült betölteni a képet.")
            // a cancel says nothing
            mouseClick(header.avatar)
            compare(opened.count, 2)
            App.imagePicker.reject()
            wait(50)
            compare(snacks.pendingCount, 0)
        }

        function test_avatarKeyboardAndAccessibility() {
            const header = openHeader()
            const opened = signalSpy.createObject(root, { target: App.imagePicker, signalName: "openRequested" })
            header.avatar.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(opened.count, 1)
            App.imagePicker.reject()
            keyClick(Qt.Key_Space)
            compare(opened.count, 2)
            App.imagePicker.reject()
            compare(header.avatar.Accessible.name, "Profilkép kiválasztása")
        }

        Component { id: signalSpy; SignalSpy {} }
    }
}
