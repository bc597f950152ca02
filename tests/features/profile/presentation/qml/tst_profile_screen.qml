import QtQuick
import QtTest
import QtQuick.Templates as T
import Veltrin.Theme
import Veltrin.Core
import Veltrin.App

Item {
    id: root
    width: 1280
    height: 800

    T.StackView { id: stack; anchors.fill: parent; focus: true }

    Component {
        id: pageComponent
        ProfileScreen {}
    }

TestCase {
    id: testCase
    name: "ProfileScreen"
    when: windowShown

    function child(page, name) {
        const item = findChild(page, name)
        verify(item, name)
        return item
    }
    function open(properties) {
        const page = createTemporaryObject(pageComponent, root,
                                           Object.assign({ width: root.width, height: root.height }, properties || {}))
        verify(page)
        page.forceActiveFocus()
        waitForRendering(page)
        return page
    }
    // Signed in, with the profile pushed above home as the avatar button does.
    function openSignedIn(fullName, email, properties) {
        verify(Backend.signIn(fullName === undefined ? "Kovács Anna" : fullName, email || "anna@example.com"))
        tryCompare(App.router, "location", "/")
        App.router.push("/profile")
        compare(App.router.stack, ["/", "/profile"])
        return open(properties)
    }
    function pickFromMenu(select, index) {
        mouseClick(select)
        tryCompare(select.popup, "opened", true)
        const item = select.popup.contentItem.itemAtIndex(index)
        verify(item, "menu item " + index)
        mouseClick(item)
        tryCompare(select.popup, "visible", false)
    }

    function init() {
        verify(Backend.settle())
        Backend.signOut()
        Theme.setMode("system")
        Theme.finishTransition()
    }

    function test_header_data() {
        return [
            { tag: "name", fullName: "Kovács Anna", shown: "Kovács Anna", initials: "KA" },
            { tag: "empty name: the address", fullName: "", shown: "anna@example.com", initials: "AN" },
            { tag: "blank name: the address", fullName: "   ", shown: "anna@example.com", initials: "?" },
            { tag: "name kept as stored", fullName: " Kovács Anna ", shown: " Kovács Anna ", initials: "KA" },
        ]
    }
    function test_header(data) {
        const page = openSignedIn(data.fullName, "anna@example.com")
        compare(child(page, "headerName").text, data.shown)
        compare(child(page, "headerEmail").text, "anna@example.com")
        compare(child(page, "avatarInitials").text, data.initials)
        compare(child(page, "avatarInitials").visible, true)
        compare(child(page, "avatarPicture").visible, false)
        compare(child(page, "content").visible, true)
    }

    function test_headerPicture_data() {
        return [
            { tag: "picked picture", picked: true, url: "", picture: true },
            { tag: "picked picture wins over the address", picked: true, url: "/a.png", picture: true },
            // initials while the address gives no picture
            { tag: "address that does not load", picked: false, url: "/a.png", picture: false },
        ]
    }
    function test_headerPicture(data) {
        if (data.picked)
            Backend.storePicture()
        Backend.answer("GET", "/a.png", 404, "{}")
        verify(Backend.signIn("Kovács Anna", "anna@example.com", data.url ? Backend.url(data.url) : ""))
        const page = open()
        const image = child(page, "avatarPicture")
        if (data.picture) {
            tryCompare(image, "status", Image.Ready)
            verify(String(image.source).startsWith("image://avatar/"))
            compare(image.visible, true)
            compare(child(page, "avatarInitials").visible, false)
            compare(Backend.requestCount("/a.png"), 0)
        } else {
            tryVerify(() => Backend.requestCount("/a.png") === 1)
            wait(50)
            compare(String(image.source), "")
            compare(image.visible, false)
            compare(child(page, "avatarInitials").visible, true)
            compare(child(page, "avatarInitials").text, "KA")
        }
    }

    function test_hostileNameShowsAsTyped_data() {
        return [
            { tag: "bold tags", name: "<b>Kovács</b>", email: "<i>anna</i>@example.com" },
            { tag: "picture tags", name: '<img src="PROBE">', email: '<img src="PROBE">@example.com' },
        ]
    }
    function test_hostileNameShowsAsTyped(data) {
        const probe = Backend.url("/probe.png")
        const name = data.name.replace("PROBE", probe)
        const email = data.email.replace("PROBE", probe)
        const page = openSignedIn(name, email)
        for (const [objectName, shown] of [["headerName", name], ["headerEmail", email]]) {
            const text = child(page, objectName)
            compare(text.text, shown)
            metrics.font = text.font
            metrics.text = shown
            verify(Math.abs(text.implicitWidth - metrics.advanceWidth) < 2, objectName + " drawn as its characters")
        }
        wait(100)
        compare(Backend.requestCount("/probe.png"), 0)
    }

    TextMetrics { id: metrics }

    function test_themeFromTheMenu_data() {
        return [
            { tag: "dark", from: "system", index: 2, word: "dark", text: "Sötét",
              icon: "dark_mode", subtitle: "Sötét mód" },
            { tag: "light", from: "dark", index: 1, word: "light", text: "Világos",
              icon: "light_mode", subtitle: "Világos mód" },
            { tag: "system", from: "light", index: 0, word: "system", text: "Eszköz",
              icon: "phonelink", subtitle: "Eszköz alapértelmezett beállítása" },
        ]
    }
    function test_themeFromTheMenu(data) {
        Theme.setMode(data.from)
        const page = openSignedIn()
        const select = child(page, "themeModeSelect")
        const tile = child(page, "themeTile")
        verify(select.currentValue !== data.word)
        pickFromMenu(select, data.index)
        compare(Theme.mode, data.word)
        compare(Theme.dark, data.word === "system" ? Theme.systemDark : data.word === "dark")
        compare(select.currentText, data.text)
        compare(child(tile, "tileIcon").name, data.icon)
        compare(child(tile, "tileSubtitle").text, data.subtitle)
        compare(child(tile, "tileTitle").text, "Téma")
        tryVerify(() => Keychain.value("theme_mode") === data.word, 5000, "stored " + data.word)
    }

    function test_menuOrderAndSelection() {
        Theme.setMode("light")
        const page = openSignedIn()
        const select = child(page, "themeModeSelect")
        compare(select.count, 3)
        compare([select.textAt(0), select.textAt(1), select.textAt(2)], ["Eszköz", "Világos", "Sötét"])
        compare(select.currentIndex, 1)
        compare(select.currentText, "Világos")
    }

    function test_themeByKeyboard_data() {
        return [
            { tag: "Space opens, Down, Return picks", open: Qt.Key_Space, move: Qt.Key_Down, word: "light" },
            { tag: "Return opens, Down twice, Enter picks", open: Qt.Key_Return, move: Qt.Key_Down, twice: true,
              pick: Qt.Key_Enter, word: "dark" },
        ]
    }
    function test_themeByKeyboard(data) {
        const page = openSignedIn()
        const select = child(page, "themeModeSelect")
        child(page, "backButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(select.activeFocus, "Tab reaches the selector")
        verify(select.visualFocus)
        keyClick(data.open)
        tryCompare(select.popup, "opened", true)
        keyClick(data.move)
        if (data.twice)
            keyClick(data.move)
        keyClick(data.pick || Qt.Key_Return)
        tryCompare(select.popup, "visible", false)
        compare(Theme.mode, data.word)
    }

    function test_selectorFollowsTheModeAfterAChoice() {
        const page = openSignedIn()
        const select = child(page, "themeModeSelect")
        const tile = child(page, "themeTile")
        Theme.setMode("dark")
        compare(select.currentText, "Sötét")
        compare(child(tile, "tileIcon").name, "dark_mode")
        pickFromMenu(select, 1)
        compare(Theme.mode, "light")
        // a change made elsewhere still shows after the user's own choice
        Theme.setMode("dark")
        compare(select.currentText, "Sötét")
        compare(child(tile, "tileSubtitle").text, "Sötét mód")
    }

    function test_signOut_data() {
        return [
            { tag: "mouse" },
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
        ]
    }
    function test_signOut(data) {
        Backend.storePicture()
        Theme.setMode("dark")
        const page = openSignedIn()
        const tile = child(page, "signOutTile")
        compare(child(tile, "tileTitle").text, "Kijelentkezés")
        verify(Keychain.has("access_token"))
        verify(Keychain.has("auth_user"))
        verify(Keychain.has("avatar_image"))
        Backend.clearRequests()
        if (data.key === undefined) {
            mouseClick(tile)
        } else {
            child(page, "themeModeSelect").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(tile.activeFocus, "Tab reaches the sign-out tile")
            keyClick(data.key)
        }
        // no question first: signed out straight away
        tryCompare(App.auth, "status", AuthStatus.Unauthenticated)
        tryVerify(() => !Keychain.has("access_token") && !Keychain.has("auth_user") && !Keychain.has("avatar_image"))
        compare(Keychain.value("theme_mode"), "dark")
        compare(Backend.totalRequests(), 0)
        tryCompare(App.router, "location", "/login")
        compare(child(page, "content").visible, false)
    }

    function test_tabOrder() {
        const page = openSignedIn()
        const back = child(page, "backButton")
        const select = child(page, "themeModeSelect")
        const signOut = child(page, "signOutTile")
        back.forceActiveFocus(Qt.TabFocusReason)
        verify(back.activeFocus)
        keyClick(Qt.Key_Tab)
        // the theme row itself has no action and no stop: straight to its selector
        verify(select.activeFocus, "selector after the back button")
        keyClick(Qt.Key_Tab)
        verify(signOut.activeFocus, "sign-out tile after the selector")
        keyClick(Qt.Key_Tab)
        verify(back.activeFocus, "round to the back button")
        keyClick(Qt.Key_Backtab)
        verify(signOut.activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(select.activeFocus)
    }

    // Pushed as the window does it: once the push has landed, the back button
    // holds the focus and Tab goes on to the selector.
    function test_keyboardStartsAtTheBackButtonAfterThePush() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        tryCompare(App.router, "location", "/")
        App.router.push("/profile")
        root.forceActiveFocus()
        const page = stack.push(pageComponent, { width: root.width, height: root.height })
        verify(page)
        tryCompare(stack, "busy", false)
        tryVerify(() => child(page, "backButton").activeFocus, 2000, "the back button holds the focus")
        keyClick(Qt.Key_Tab)
        verify(child(page, "themeModeSelect").activeFocus)
        stack.clear()
    }

    function test_tabScrollsTheSignOutTileIntoView() {
        const page = openSignedIn("Kovács Anna", "anna@example.com", { height: 300 })
        const list = child(page, "content")
        const signOut = child(page, "signOutTile")
        compare(list.contentY, list.originY)
        verify(signOut.mapToItem(list, 0, 0).y + signOut.height > list.height, "below the fold at first")
        child(page, "themeModeSelect").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(signOut.activeFocus)
        const y = signOut.mapToItem(list, 0, 0).y
        verify(y >= 0 && y + signOut.height <= list.height, "in view after Tab: " + y)
    }

    function test_backReturnsHome() {
        const page = openSignedIn()
        compare(child(page, "appBarTitle").text, "Profil")
        const back = child(page, "backButton")
        compare(back.visible, true)
        mouseClick(back)
        compare(App.router.stack, ["/"])
        compare(back.visible, false)
    }

    function test_layout_data() {
        return [
            { tag: "1280 wide", width: 1280, column: 720 },
            { tag: "400 wide", width: 400, column: 368 },
        ]
    }
    function test_layout(data) {
        const page = openSignedIn("Kovács Anna", "anna@example.com", { width: data.width })
        const header = child(page, "header")
        const appearance = child(page, "appearanceSection")
        const danger = child(page, "dangerSection")
        const items = [header, appearance, danger]
        for (let i = 0; i < items.length; ++i) {
            compare(items[i].width, data.column)
            compare(items[i].mapToItem(page, 0, 0).x, Math.round((data.width - data.column) / 2))
        }
        compare(appearance.y - (header.y + header.height), 16)
        compare(danger.y - (appearance.y + appearance.height), 16)
        compare(child(appearance, "sectionTitle").text, "Megjelenés")
        compare(child(appearance, "sectionIcon").name, "contrast")
        compare(child(danger, "sectionTitle").text, "Munkamenet")
        compare(child(danger, "sectionIcon").name, "power_settings_new")
        compare(child(child(page, "signOutTile"), "tileIcon").name, "logout")
        // the header and its texts stay inside the column
        const name = child(page, "headerName")
        verify(name.mapToItem(header, 0, 0).x + name.width <= header.width)
    }
}
}
