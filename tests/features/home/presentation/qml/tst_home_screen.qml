import QtQuick
import QtTest
import Veltrin.Core
import Veltrin.App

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
        verify(Backend.signIn("Kovács Anna", "anna@example.com", "https://cdn.invalid/a.png"))
        const page = open()
        tryCompare(page.model, "pickedPicture", true)
        verify(String(child(page, "avatarImage").source).startsWith("data:image/png;base64,"))
        compare(child(page, "avatarPicture").visible, true)
        compare(child(page, "avatarInitials").visible, false)
        tryCompare(child(page, "avatarImage"), "status", Image.Ready)
    }

    function test_avatarOpensTheProfileAboveHome() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const page = open()
        compare(App.router.stack, ["/"])
        child(page, "avatarButton").forceActiveFocus()
        keyClick(Qt.Key_Return)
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
