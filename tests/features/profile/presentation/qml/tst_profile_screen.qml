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
    function open(properties, waitFor) {
        const page = createTemporaryObject(pageComponent, root,
                                           Object.assign({ width: root.width, height: root.height }, properties || {}))
        verify(page)
        page.forceActiveFocus()
        page.snackbar.transitionDuration = 0
        // the first load of the profile runs against the scripted /auth/me
        tryCompare(page.model, "view", waitFor === undefined ? ProfileViewModel.Content : waitFor)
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
        child(page, "twoFactorSwitch").forceActiveFocus(Qt.TabFocusReason)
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
        Backend.answer("GET", "/auth/sessions", 200, "[]")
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
            child(page, "content").reveal(tile)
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
    }

    function test_tabOrder() {
        const page = openSignedIn()
        const order = ["backButton", "nameTile", "emailTile", "passwordTile", "twoFactorSwitch",
                       "themeModeSelect", "signOutTile"].map(name => child(page, name))
        order[0].forceActiveFocus(Qt.TabFocusReason)
        for (let i = 1; i <= order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(order[i % order.length].activeFocus, "Tab to " + order[i % order.length].objectName)
        }
        for (let i = order.length - 1; i >= 0; --i) {
            keyClick(Qt.Key_Backtab)
            verify(order[i].activeFocus, "Backtab to " + order[i].objectName)
        }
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
        tryCompare(page.model, "view", ProfileViewModel.Content)
        tryVerify(() => child(page, "backButton").activeFocus, 2000, "the back button holds the focus")
        keyClick(Qt.Key_Tab)
        verify(child(page, "nameTile").activeFocus)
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
        const items = [header, child(page, "accountSection"), child(page, "securitySection"),
                       child(page, "sessionsSection"), appearance, danger]
        for (let i = 0; i < items.length; ++i) {
            compare(items[i].width, data.column)
            compare(items[i].mapToItem(page, 0, 0).x, Math.round((data.width - data.column) / 2))
            if (i > 0)
                compare(items[i].y - (items[i - 1].y + items[i - 1].height), 16, items[i].objectName)
        }
        compare(child(appearance, "sectionTitle").text, "Megjelenés")
        compare(child(appearance, "sectionIcon").name, "contrast")
        compare(child(danger, "sectionTitle").text, "Munkamenet")
        compare(child(danger, "sectionIcon").name, "power_settings_new")
        compare(child(child(page, "signOutTile"), "tileIcon").name, "logout")
        // the header and its texts stay inside the column
        const name = child(page, "headerName")
        verify(name.mapToItem(header, 0, 0).x + name.width <= header.width)
    }

    // --- sections -----------------------------------------------------------

    function test_sections_data() {
        return [
            { tag: "two-factor off", fullName: "Kovács Anna", twoFactor: false, nameSubtitle: "Kovács Anna",
              shield: "security", state: "Kikapcsolva" },
            { tag: "empty name, two-factor on", fullName: "", twoFactor: true, nameSubtitle: "Nincs megadva",
              shield: "verified_user", state: "Bekapcsolva" },
            { tag: "blank name shown as blanks", fullName: "   ", twoFactor: false, nameSubtitle: "   ",
              shield: "security", state: "Kikapcsolva" },
        ]
    }
    function test_sections(data) {
        verify(Backend.signInWith(JSON.stringify({ id: "u1", full_name: data.fullName, email: "anna@example.com",
                                                   two_factor_enabled: data.twoFactor })))
        const page = open()
        const sections = [["accountSection", "Fiók", "person_outline"], ["securitySection", "Biztonság", "shield"],
                          ["sessionsSection", "Aktív munkamenetek", "devices"],
                          ["appearanceSection", "Megjelenés", "contrast"], ["dangerSection", "Munkamenet", "power_settings_new"]]
        for (const [name, title, icon] of sections) {
            compare(child(child(page, name), "sectionTitle").text, title)
            compare(child(child(page, name), "sectionIcon").name, icon)
        }
        const rows = [["nameTile", "Név", "badge", data.nameSubtitle], ["emailTile", "Email cím", "alternate_email", "anna@example.com"],
                      ["passwordTile", "Jelszó módosítása", "lock", "Ajánlott időnként cserélni"],
                      ["twoFactorTile", "Kétlépcsős hitelesítés", data.shield, data.state]]
        for (const [name, title, icon, subtitle] of rows) {
            const tile = child(page, name)
            compare(child(tile, "tileTitle").text, title)
            compare(child(tile, "tileIcon").name, icon)
            compare(child(tile, "tileSubtitle").text, subtitle)
        }
        compare(child(page, "twoFactorSwitch").checked, data.twoFactor)
        // the two-factor row has no action of its own: its switch is the control
        compare(child(page, "twoFactorTile").tappable, false)
    }

    // Until the two-factor dialogs exist the switch only asks: it stays where
    // the profile puts it and nothing is sent.
    function test_twoFactorSwitchAsksAndStays_data() {
        return [ { tag: "mouse" }, { tag: "Space", key: Qt.Key_Space } ]
    }
    function test_twoFactorSwitchAsksAndStays(data) {
        const page = openSignedIn()
        const toggle = child(page, "twoFactorSwitch")
        asked.target = page
        asked.clear()
        Backend.clearRequests()
        if (data.key === undefined) {
            child(page, "content").reveal(toggle)
            mouseClick(toggle)
        } else {
            toggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
        }
        compare(asked.count, 1)
        compare(asked.signalArguments[0][0], true)
        compare(toggle.checked, false)
        compare(child(child(page, "twoFactorTile"), "tileSubtitle").text, "Kikapcsolva")
        // the set-up dialog opens and asks for a new secret; the switch stays off
        const dialog = child(page, "twoFactorSetupDialog")
        tryCompare(dialog, "opened", true)
        tryVerify(() => Backend.requestCount("/auth/2fa/setup") === 1)
        compare(toggle.checked, false)
        dialog.close()
        // closed without a choice: released, and no confirmation
        tryVerify(() => findChild(page, "twoFactorSetupDialog") === null)
        compare(page.snackbar.currentText, "")
    }
    SignalSpy { id: asked; signalName: "twoFactorSwitchToggled" }

    // --- states -----------------------------------------------------------------

    function test_firstLoadShowsASpinnerThenTheContent() {
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        Backend.answer("GET", "/auth/me", 200, Backend.userJson("Kovács Anna Mária", "anna@example.com"), 300)
        const page = open({}, ProfileViewModel.Loading)
        verify(child(page, "loadingIndicator").visible)
        compare(findChild(page, "content"), null)
        compare(findChild(page, "errorState"), null)
        tryCompare(page.model, "view", ProfileViewModel.Content, 3000)
        compare(child(page, "loadingIndicator").visible, false)
        compare(child(page, "headerName").text, "Kovács Anna Mária")
    }

    function test_errorView_data() {
        return [
            { tag: "backend message", status: 503, body: '{"detail":"A szolgáltatás nem érhető el."}',
              message: "A szolgáltatás nem érhető el." },
            { tag: "not a backend failure", status: 200, body: '[1, 2]', message: "Nem sikerült betölteni a profilt." },
        ]
    }
    // Nobody signed in, so the first load has no fallback.
    function test_errorView(data) {
        Backend.answer("GET", "/auth/me", data.status, data.body)
        const page = open({}, ProfileViewModel.Error)
        const error = child(page, "errorState")
        // the holder outlives the page: what an earlier visit left is tried again
        mouseClick(child(error, "retryButton"))
        tryCompare(child(error, "errorMessage"), "text", data.message)
        compare(child(error, "errorIcon").name, "cloud_off")
        compare(child(error, "errorIcon").size, 48)
        verify(Qt.colorEqual(child(error, "errorIcon").color, "#FF5B6478"))
        compare(child(error, "retryButton").text, "Újrapróbálom")
        compare(findChild(page, "content"), null)
        compare(child(page, "appBarTitle").text, "Profil")
    }

    function pull(list) {
        const x = list.width / 2
        mousePress(list, x, 40)
        for (let y = 40; y <= 300; y += 20) {
            mouseMove(list, x, y)
            wait(16)
        }
        mouseRelease(list, x, 300)
    }
    function wheelUp(list) {
        for (let i = 0; i < 4; ++i)
            mouseWheel(list, list.width / 2, 100, 0, 120)
    }
    function pressF5() { keyClick(Qt.Key_F5) }
    function pressCtrlR() { keyClick(Qt.Key_R, Qt.ControlModifier) }

    // Pulling (mouse drag or wheel at the top), F5 and Ctrl+R reload the user,
    // and only the user; the content stays and the indicator spins meanwhile.
    function test_refreshKeepsTheContent_data() {
        return [ { tag: "mouse drag", how: "pull" }, { tag: "wheel", how: "wheelUp" },
                 { tag: "F5", how: "pressF5" }, { tag: "Ctrl+R", how: "pressCtrlR" } ]
    }
    function test_refreshKeepsTheContent(data) {
        const page = openSignedIn()
        const list = child(page, "content")
        Backend.clearRequests()
        Backend.answer("GET", "/auth/me", 200, Backend.userJson("Kovács Anna Mária", "anna@example.com"), 300)
        this[data.how](list)
        tryCompare(page.model, "refreshing", true)
        verify(list.refreshing)
        compare(child(page, "headerName").text, "Kovács Anna")
        tryCompare(page.model, "refreshing", false, 3000)
        compare(child(page, "headerName").text, "Kovács Anna Mária")
        compare(Backend.requestCount("/auth/me"), 1)
        compare(Backend.requestCount("/auth/sessions"), 0)
        // the signed-in user learnt the new name too
        compare(App.auth.fullName, "Kovács Anna Mária")
    }

    function test_wheelDownAtTheTopScrolls() {
        const page = openSignedIn("Kovács Anna", "anna@example.com", { height: 400 })
        const list = child(page, "content")
        Backend.clearRequests()
        for (let i = 0; i < 3; ++i)
            mouseWheel(list, list.width / 2, 100, 0, -120)
        tryVerify(() => list.contentY > list.originY, 2000, "scrolled down")
        compare(page.model.refreshing, false)
        compare(Backend.requestCount("/auth/me"), 0)
    }

    // Offline pull-to-refresh: the error view; "Újrapróbálom" keeps it on
    // screen until the answer arrives.
    function test_offlineRefreshThenRetry() {
        const page = openSignedIn()
        Backend.answer("GET", "/auth/me", 503, '{"detail":"A szolgáltatás nem érhető el."}')
        pull(child(page, "content"))
        tryCompare(page.model, "view", ProfileViewModel.Error)
        const error = child(page, "errorState")
        compare(child(error, "errorMessage").text, "A szolgáltatás nem érhető el.")
        Backend.answer("GET", "/auth/me", 200, Backend.userJson("Kovács Anna", "anna@example.com"), 300)
        mouseClick(child(error, "retryButton"))
        wait(100)
        compare(page.model.view, ProfileViewModel.Error)
        verify(child(page, "errorState").visible)
        compare(child(child(page, "errorState"), "errorMessage").text, "A szolgáltatás nem érhető el.")
        tryCompare(page.model, "view", ProfileViewModel.Content, 3000)
        verify(child(page, "headerName").visible)
    }

    function test_twoConfirmationsNeverQueue() {
        const page = openSignedIn()
        page.model.finished(ProfileViewModel.NameChanged, true)
        tryCompare(page.snackbar, "currentText", "Név frissítve.")
        page.model.finished(ProfileViewModel.PasswordChanged, true)
        tryCompare(page.snackbar, "currentText", "Jelszó módosítva.")
        compare(page.snackbar.pendingCount, 0)
    }

    // --- the account sheets on the real page ----------------------------------

    function openedSheet(page, tileName) {
        const tile = child(page, tileName)
        child(page, "content").reveal(tile)
        mouseClick(tile)
        tryVerify(() => page._openSheet !== null && page._openSheet.opened, 2000, "sheet open")
        return page._openSheet
    }
    function typeInto(field, text) {
        field.input.field.forceActiveFocus()
        field.text = ""
        for (const c of text) {
            if (c.charCodeAt(0) < 128)
                keyClick(c)
            else
                field.input.field.insert(field.input.field.cursorPosition, c)
        }
    }
    function dismiss(page, sheet, how) {
        if (how === "escape") {
            keyClick(Qt.Key_Escape)
        } else {
            mouseClick(page, 10, 80) // above the sheet
        }
        tryVerify(() => page._openSheet === null, 2000, "sheet closed")
    }

    function test_editNameSheet() {
        const page = openSignedIn("Kovács Anna", "anna@example.com")
        let sheet = openedSheet(page, "nameTile")
        compare(child(sheet.contentItem, "sheetTitle").text, "Név módosítása")
        const field = child(sheet.contentItem, "nameField")
        compare(field.text, "Kovács Anna")
        compare(field.label, "Teljes név")
        verify(field.input.field.activeFocus, "the field has the focus")
        compare(child(sheet.contentItem, "errorBanner").visible, false)

        // blanks: refused under the field, nothing sent
        Backend.clearRequests()
        typeInto(field, "   ")
        keyClick(Qt.Key_Return)
        compare(field.errorText, "A név kötelező.")
        compare(Backend.totalRequests(), 0)

        // the backend refuses: its message in the banner, the text kept
        Backend.answer("PATCH", "/users/me", 422, '{"detail":"A név túl hosszú."}')
        typeInto(field, "  Szabó Béla  ")
        mouseClick(child(sheet.contentItem, "submitButton"))
        tryCompare(child(sheet.contentItem, "errorBanner"), "visible", true)
        compare(child(sheet.contentItem, "bannerText").text, "A név túl hosszú.")
        compare(field.text, "  Szabó Béla  ")
        compare(field.errorText, "")
        compare(JSON.parse(Backend.lastBody("/users/me")).full_name, "Szabó Béla")
        waitForRendering(sheet.contentItem)

        // success: the sheet closes, the page confirms, home will greet the new name
        Backend.answer("PATCH", "/users/me", 200, Backend.userJson("Szabó Béla", "anna@example.com"))
        keyClick(Qt.Key_Return)
        tryVerify(() => page._openSheet === null, 3000, "closed with true")
        tryCompare(page.snackbar, "currentText", "Név frissítve.")
        compare(child(child(page, "nameTile"), "tileSubtitle").text, "Szabó Béla")
        compare(App.auth.fullName, "Szabó Béla")
    }

    function test_sheetDismissedGivesNothing_data() {
        return [ { tag: "Escape", how: "escape" }, { tag: "click outside", how: "outside" },
                 { tag: "Escape while busy", how: "escape", busy: true } ]
    }
    function test_sheetDismissedGivesNothing(data) {
        const page = openSignedIn("", "anna@example.com")
        const sheet = openedSheet(page, "nameTile")
        const field = child(sheet.contentItem, "nameField")
        compare(field.text, "") // no name yet: an empty field
        if (data.busy) {
            Backend.answer("PATCH", "/users/me", 200, Backend.userJson("Szabó Béla", "anna@example.com"), 300)
            typeInto(field, "Szabó Béla")
            keyClick(Qt.Key_Return)
            tryCompare(sheet.form, "busy", true)
        }
        dismiss(page, sheet, data.how)
        if (data.busy) {
            // the change still takes effect, but the page says nothing
            tryCompare(App.auth, "fullName", "Szabó Béla", 3000)
        }
        wait(50)
        compare(page.snackbar.currentText, "")
        // a new opening starts afresh
        const again = openedSheet(page, "nameTile")
        verify(again !== sheet)
        compare(child(again.contentItem, "errorBanner").visible, false)
        dismiss(page, again, "escape")
    }

    function test_changePasswordSheet() {
        const page = openSignedIn()
        const sheet = openedSheet(page, "passwordTile")
        const c = sheet.contentItem
        compare(child(c, "sheetTitle").text, "Jelszó módosítása")
        const current = child(c, "currentPasswordField")
        const next = child(c, "newPasswordField")
        const confirm = child(c, "confirmationField")
        compare([current.label, next.label, confirm.label], ["Jelenlegi jelszó", "Új jelszó", "Új jelszó megerősítése"])
        verify(current.obscure && next.obscure && confirm.obscure)
        waitForRendering(c)

        // Enter moves on through the first two fields and submits from the last
        Backend.clearRequests()
        typeInto(current, "rovid")
        keyClick(Qt.Key_Return)
        verify(next.input.field.activeFocus, "on to the new password")
        typeInto(next, "ujjelszo1")
        keyClick(Qt.Key_Return)
        verify(confirm.input.field.activeFocus, "on to the confirmation")
        typeInto(confirm, "ujjelszo1 ")
        keyClick(Qt.Key_Return)
        verify(current.errorText !== "", "the current password is held to the rule")
        verify(confirm.errorText !== "", "a trailing blank does not confirm")
        compare(Backend.totalRequests(), 0)

        Backend.answer("POST", "/auth/change-password", 400, '{"detail":"Hibás jelenlegi jelszó."}')
        typeInto(current, "regijelszo")
        typeInto(confirm, "ujjelszo1")
        keyClick(Qt.Key_Return)
        tryCompare(child(c, "bannerText"), "text", "Hibás jelenlegi jelszó.")
        compare(Backend.lastBody("/auth/change-password"),
                '{"current_password":"regijelszo","new_password":"ujjelszo1"}')
        waitForRendering(c)

        Backend.answer("POST", "/auth/change-password", 200, '{"message":"ok"}')
        mouseClick(child(c, "submitButton"))
        tryVerify(() => page._openSheet === null, 3000)
        tryCompare(page.snackbar, "currentText", "Jelszó módosítva.")
        compare(Backend.requestCount("/auth/change-password"), 2)
    }

    function test_changeEmailSheet() {
        const page = openSignedIn("Kovács Anna", "anna@example.com")
        const sheet = openedSheet(page, "emailTile")
        const c = sheet.contentItem
        compare(child(c, "sheetTitle").text, "Email cím módosítása")
        compare(child(c, "emailNotice").text,
                "Megerősítő linket küldünk az új címre. A változás csak a megerősítés után lép életbe.")
        const address = child(c, "newEmailField")
        const password = child(c, "passwordField")
        compare(address.text, "")
        waitForRendering(c)

        // the same address, in other letters and within blanks: refused in the banner
        Backend.clearRequests()
        typeInto(address, " Anna@Example.com ")
        typeInto(password, "jelszo123")
        keyClick(Qt.Key_Return)
        compare(child(c, "bannerText").text, "Ez már a jelenlegi email címed.")
        compare(sheet.form.busy, false)
        compare(Backend.totalRequests(), 0)
        waitForRendering(c)

        Backend.answer("POST", "/auth/change-email", 409, '{"detail":"Ez az email cím már foglalt."}')
        typeInto(address, "  Uj.Cim@example.com ")
        keyClick(Qt.Key_Tab) // on to the password; Enter there sends
        password.input.field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(child(c, "bannerText"), "text", "Ez az email cím már foglalt.")
        compare(Backend.lastBody("/auth/change-email"),
                '{"new_email":"Uj.Cim@example.com","current_password":"jelszo123"}')

        Backend.answer("POST", "/auth/change-email", 200, '{"message":"ok"}')
        mouseClick(child(c, "submitButton"))
        tryVerify(() => page._openSheet === null, 3000)
        tryCompare(page.snackbar, "currentText", "Megerősítő emailt küldtünk az új címre.")
        // the address changes only once the link is opened
        compare(child(child(page, "emailTile"), "tileSubtitle").text, "anna@example.com")
    }
}
}
