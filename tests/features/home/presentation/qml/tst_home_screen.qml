import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App
import Veltrin.Profile
import Veltrin.Home

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        HomeScreen { width: root.width; height: root.height }
    }

TestCase {
    id: testCase
    name: "HomeScreen"
    when: windowShown

    function child(page, name) {
        const item = findChild(page, name)
        verify(item, name)
        return item
    }
    function open() {
        const page = createTemporaryObject(pageComponent, root)
        verify(page)
        waitForRendering(page)
        return page
    }

    function init() {
        verify(Backend.settle())
        Backend.signOut()
    }

    function test_withoutAUser() {
        const page = open()
        compare(child(page, "greeting").text, "Szia, felhasználó! 👋")
        compare(child(page, "avatarInitials").text, "?")
        compare(child(page, "avatarInitials").visible, true)
        compare(child(page, "avatarPicture").visible, false)
    }

    function test_greetingUsesTheAddressWhenTheNameIsEmpty() {
        verify(Backend.signIn("", "anna@example.com"))
        const page = open()
        compare(child(page, "greeting").text, "Szia, anna@example.com! 👋")
        compare(child(page, "avatarInitials").text, "AN")
        compare(child(page, "placeholderText").text,
                "Sikeres bejelentkezés. Ide kerül a CRM dashboard\n(ügyfelek, üzletek, feladatok) a következő sub-projectben.")
    }

    function test_pickedPictureWinsOverAvatarUrl() {
        // picked before this sign-in: the sign-in rebuilds the avatar holder
        Backend.storePicture()
        verify(Backend.signIn("Kovács Anna", "anna@example.com", Backend.url("/a.png")))
        const page = open()
        const picture = child(page, "avatarPicture")
        tryCompare(picture, "status", Image.Ready)
        verify(String(picture.source).startsWith("image://avatar/"), String(picture.source))
        compare(picture.visible, true)
        compare(child(page, "avatarInitials").visible, false)
        compare(Backend.requestCount("/a.png"), 0)
    }

    // The picture comes round from the image provider: no mask effect, so it
    // is round on the software backend these tests draw with, too.
    function test_pictureIsDrawnRound() {
        Backend.storePictureOf("#ff0000")
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        const avatar = child(page, "avatar")
        tryVerify(() => avatar.pictureShown)
        // read from the whole window: the avatar sits inside the button's padding
        const p = avatar.mapToItem(root, 0, 0)
        const d = avatar.width
        let shot = null
        const at = (x, y) => shot.pixel(Math.round(p.x + x), Math.round(p.y + y))
        tryVerify(() => { shot = grabImage(root); return Qt.colorEqual(at(d / 2, d / 2), "#ff0000") },
                  3000, "red in the middle")
        verify(Qt.colorEqual(at(d / 2, 2), "#ff0000"), "the top edge is covered")
        verify(Qt.colorEqual(at(1, 1), Theme.palette.background), "no picture in the corner: " + at(1, 1))
        verify(Qt.colorEqual(at(d - 2, d - 2), Theme.palette.background), "nor in the opposite one")
    }

    // A network picture that does not load leaves the circle without text.
    function test_addressThatFailsShowsNoText() {
        Backend.answer("GET", "/missing.png", 404, '{"detail":"nincs"}')
        verify(Backend.signIn("Kovács Anna", "anna@example.com", Backend.url("/missing.png")))
        const page = open()
        tryVerify(() => Backend.requestCount("/missing.png") === 1)
        wait(50)
        compare(child(page, "avatarPicture").visible, false)
        compare(child(page, "avatarInitials").visible, false)
    }

    function test_hostileNameShowsAsTyped_data() {
        return [
            { tag: "bold tags", name: "<b>Kovács</b>" },
            { tag: "picture tag", name: '<img src="PROBE">' },
        ]
    }
    function test_hostileNameShowsAsTyped(data) {
        const name = data.name.replace("PROBE", Backend.url("/probe.png"))
        verify(Backend.signIn(name, "anna@example.com"))
        const page = open()
        const greeting = child(page, "greeting")
        compare(greeting.text, "Szia, " + name + "! 👋")
        // drawn as plain characters: as wide as the text itself, tags included
        metrics.font = greeting.font
        metrics.text = greeting.text
        verify(Math.abs(greeting.implicitWidth - metrics.advanceWidth) < 2,
               greeting.implicitWidth + " vs " + metrics.advanceWidth)
        wait(100)
        compare(Backend.requestCount("/probe.png"), 0)
    }

    // Wrapped lines keep the type scale's line height.
    function test_wrappedGreetingKeepsItsLineHeight() {
        verify(Backend.signIn("Kovácsné Szabó-Nagy Annamária Erzsébet Katalin", "anna@example.com"))
        const page = open()
        page.width = 320
        const greeting = child(page, "greeting")
        // the page's layout takes the new width at its next polish
        tryVerify(() => greeting.lineCount >= 2, 1000, "wraps: " + greeting.lineCount)
        tryCompare(greeting, "height", greeting.lineCount * Theme.lineHeights.headlineSmall)
    }

    function test_profileToolTipIsReadable() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        const button = child(page, "avatarButton")
        button.forceActiveFocus(Qt.TabFocusReason)
        const tip = child(button, "toolTip")
        tryCompare(tip, "visible", true)
        compare(tip.text, "Profil")
        metrics.font = tip.font
        metrics.text = "Profil"
        verify(tip.width >= metrics.advanceWidth + 16, "wide enough for its text: " + tip.width)
        verify(tip.height >= 24, "tall enough: " + tip.height)
        compare(button.Accessible.name, "Profil")
    }

    TextMetrics { id: metrics }

    function test_avatarOpensTheProfileAboveHome_data() {
        return [ { tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space }, { tag: "mouse" } ]
    }
    function test_avatarOpensTheProfileAboveHome(data) {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        compare(App.router.stack, ["/"])
        const button = child(page, "avatarButton")
        if (data.key === undefined) {
            mouseClick(button)
        } else {
            button.forceActiveFocus()
            keyClick(data.key)
        }
        compare(App.router.stack, ["/", "/profile"])
    }

    function test_signOutReroutesToLogin() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        compare(child(page, "greeting").text, "Szia, Kovács Anna! 👋")
        Backend.clearRequests()
        mouseClick(child(page, "signOutButton"))
        tryCompare(App.router, "location", "/login")
        compare(Backend.totalRequests(), 0)
        compare(child(page, "avatarInitials").text, "?")
    }

    function test_tabOrder() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        child(page, "avatarButton").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(child(page, "signOutButton").activeFocus)
    }
}
}
