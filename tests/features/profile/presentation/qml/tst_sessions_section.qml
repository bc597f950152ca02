import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

// The sessions card in a window: rows, badge, sign-out buttons, the question
// before signing all others out.
Item {
    id: root
    width: 800
    height: 700

    SnackbarHost { id: snacks; anchors.fill: parent; z: 10 }
    Component {
        id: sectionComponent
        SessionsSection { x: 20; y: 20; width: 720; snackHost: snacks }
    }

    function sessions(ids) {
        return JSON.stringify(ids.map((id, i) => ({ id: id, device: "Gép " + id, platform: i === 0 ? "linux" : "android",
                                                  ip_address: "10.0.0." + (i + 1), last_seen: null, current: i === 0 })))
    }

    TestCase {
        name: "SessionsSection"
        when: windowShown

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function tiles(section) {
            const list = child(section, "sessionsList")
            list.forceLayout() // model changes reach the view once per frame
            const result = []
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (item) result.push(item.children[1])
            }
            return result
        }
        function init() {
            verify(Backend.settle())
            verify(Backend.signIn("Kovács Anna", "anna@example.com"))
            Backend.clearRequests()
        }
        function cleanup() {
            snacks.hideCurrent()
            Backend.signOut()
        }
        function open(ids) {
            Backend.answer("GET", "/auth/sessions", 200, root.sessions(ids))
            const section = createTemporaryObject(sectionComponent, root)
            tryCompare(section.viewModel, "content", SessionsSectionModel.List)
            waitForRendering(section)
            return section
        }

        function test_rows() {
            const section = open(["s1", "s2", "s3"])
            const rows = tiles(section)
            compare(rows.length, 3)
            compare(rows[0].deviceName, "Gép s1")
            compare(child(rows[0], "currentBadge").visible, true)
            compare(child(rows[0], "revokeButton").visible, false)
            compare(child(rows[1], "currentBadge").visible, false)
            compare(child(rows[1], "revokeButton").visible, true)
            compare(child(rows[1], "sessionDetails").text, "10.0.0.2 \u2022 ismeretlen")
            compare(child(rows[0], "platformIcon").name, "computer")
            compare(child(rows[1], "platformIcon").name, "smartphone")
            compare(child(section, "revokeOthersButton").visible, true)
        }

        // The refresh and sign-out icons draw at 20 px, as their boxes.
        function test_iconSizes() {
            const section = open(["s1", "s2"])
            const rows = tiles(section)
            for (const button of [child(section, "refreshSessionsButton"), child(rows[1], "revokeButton")]) {
                const icon = child(button, "icon")
                compare(icon.width, 20)
                compare(icon.font.pixelSize, 20)
            }
        }

        // The address and last-seen line is 12.5 px: laid out, and drawn, between
        // the whole sizes around it (Qt would round the font itself to 13).
        TextMetrics { id: at12; font.family: Theme.fonts.bodySmall.family; font.pixelSize: 12 }
        TextMetrics { id: at13; font.family: Theme.fonts.bodySmall.family; font.pixelSize: 13 }
        function test_detailLineIsTwelveAndAHalf() {
            const section = open(["s1", "s2"])
            const details = child(tiles(section)[1], "sessionDetails")
            compare(details.label.font.pixelSize * details.label.scale, 12.5)
            at12.text = details.text
            at13.text = details.text
            const wanted = at12.advanceWidth * 12.5 / 12
            verify(Math.abs(details.implicitWidth - wanted) < 0.01 * wanted,
                   details.implicitWidth + " laid out, " + wanted + " wanted")
            verify(at13.advanceWidth - details.implicitWidth > 0.02 * wanted)

            // the ink on screen spans the 12.5 px width too
            waitForRendering(section)
            const image = grabImage(root)
            const at = details.mapToItem(root, 0, 0)
            const left = Math.round(at.x)
            const top = Math.round(at.y)
            const blank = image.pixel(left + details.width - 1, top)
            let first = -1
            let last = -1
            for (let x = left; x < left + details.width; ++x)
                for (let y = top; y < top + details.height; ++y)
                    if (!Qt.colorEqual(image.pixel(x, y), blank)) {
                        if (first < 0) first = x
                        last = x
                        break
                    }
            const ink = last - first + 1
            verify(Math.abs(ink - wanted) <= 2, ink + " px of ink, " + wanted + " wanted")
            verify(at13.advanceWidth - ink > 3, ink + " px of ink, 13 px text is " + at13.advanceWidth)
        }

        function test_onlyThisDevice() {
            const section = open(["s1"])
            compare(tiles(section).length, 1)
            compare(child(section, "revokeOthersButton").visible, false)
        }

        function test_signOutOne() {
            const section = open(["s1", "s2", "s3"])
            Backend.answer("DELETE", "/auth/sessions/s2", 200, "{}")
            Backend.answer("GET", "/auth/sessions", 200, root.sessions(["s1", "s3"]))
            snacks.showMessage("Előző")
            mouseClick(child(tiles(section)[1], "revokeButton"))
            tryCompare(snacks, "pendingCount", 1)
            compare(snacks.currentText, "Előző")
            compare(Backend.requestCount("/auth/sessions/s2"), 1)
            tryCompare(child(section, "sessionsList"), "count", 2)
        }

        function test_signOutOthersAsksFirst_data() {
            return [
                { tag: "tap beside", answer: "outside", sent: 0 },
                { tag: "Mégse", answer: "revokeOthersCancel", sent: 0 },
                { tag: "Kijelentkeztetés", answer: "revokeOthersConfirm", sent: 1 },
            ]
        }
        function test_signOutOthersAsksFirst(data) {
            const section = open(["s1", "s2", "s3"])
            Backend.answer("POST", "/auth/sessions/revoke-others", 200, "{}")
            Backend.answer("GET", "/auth/sessions", 200, root.sessions(["s1"]))
            mouseClick(child(section, "revokeOthersButton"))
            const dialog = child(section, "revokeOthersDialog")
            tryCompare(dialog, "opened", true)
            if (data.answer === "outside")
                mouseClick(root, 780, 690)
            else
                mouseClick(child(dialog.contentItem.parent.parent, data.answer))
            tryCompare(dialog, "visible", false)
            wait(100)
            compare(Backend.requestCount("/auth/sessions/revoke-others"), data.sent)
            if (data.sent) {
                tryCompare(snacks, "currentText", "A többi munkamenet kijelentkeztetve.")
                tryCompare(child(section, "sessionsList"), "count", 1)
            }
        }

        function test_refreshButton() {
            const section = open(["s1", "s2"])
            const loads = Backend.requestCount("/auth/sessions")
            Backend.answer("GET", "/auth/sessions", 500, JSON.stringify({ detail: "Szerverhiba." }))
            mouseClick(child(section, "refreshSessionsButton"))
            tryCompare(section.viewModel, "content", SessionsSectionModel.Error)
            compare(child(section, "sessionsError").text, "Szerverhiba.")
            compare(Backend.requestCount("/auth/sessions"), loads + 1)
        }
    }
}
