import QtQuick
import QtQuick.Window
import QtTest
import QtQuick.Templates as T
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

Item {
    id: root
    width: 1280
    height: 800

    T.StackView { id: stack; anchors.fill: parent; focus: true }

    // Sessions as the backend lists them: the first one is this device.
    function sessionsJson(ids, names) {
        return JSON.stringify(ids.map((id, i) => ({
            id: id, device: names ? names[i] : "Gép " + id, platform: ["linux", "android", "web"][i % 3],
            ip_address: "10.0.0." + (i + 1), last_seen: null, current: i === 0 })))
    }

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
        // the sessions card's first load has ended: no request of it arrives later
        // and its rows are laid out, so the page has its full height
        if (page.model.view === ProfileViewModel.Content) {
            const sessions = child(page, "sessionsSection").viewModel
            tryVerify(() => sessions.content !== SessionsSectionModel.Loading, 5000)
            if (sessions.content === SessionsSectionModel.List && sessions.sessions.count <= 5)
                rows(page)
            waitForRendering(page)
        }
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
        let list = select
        while (list && list.objectName !== "content")
            list = list.parent
        list.reveal(select)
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
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(["s1", "s2", "s3"]))
    }
    // The sessions card's rows, in the list's order (a short list: all rows
    // in view at once, so no delegate is reused for another row meanwhile).
    function rows(page) {
        const list = child(page, "sessionsList")
        const all = () => {
            // the view takes in model changes once per frame: catch up before reading its rows
            list.forceLayout()
            const result = []
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (!item)
                    return null
                result.push(item.tile)
            }
            return result
        }
        tryVerify(() => list.visible && list.count > 0 && all() !== null, 5000, "sessions listed")
        return all()
    }
    function revokeButtonOf(page, row) {
        const list = child(page, "sessionsList")
        tryVerify(() => { list.positionViewAtIndex(row, ListView.Contain); return list.itemAtIndex(row) !== null },
                  5000, "row " + row)
        return list.itemAtIndex(row).tile.revokeButton
    }

    function test_header_data() {
        return [
            { tag: "name", fullName: "Kovács Anna", shown: "Kovács Anna", initials: "KA" },
            { tag: "empty name: the sample", fullName: "", shown: "Szabó Eszter", initials: "AN" },
            { tag: "blank name: the sample", fullName: "   ", shown: "Szabó Eszter", initials: "?" },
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
            // a picture is expected: nothing is written on the circle, while it
            // loads nor after it failed
            { tag: "address that does not load", picked: false, url: "/a.png", picture: false },
            { tag: "address still loading", picked: false, url: "/slow.png", picture: false, slow: true },
        ]
    }
    function test_headerPicture(data) {
        if (data.picked)
            Backend.storePicture()
        Backend.answer("GET", "/a.png", 404, "{}")
        Backend.answer("GET", "/slow.png", 404, "{}", 3000)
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
            if (!data.slow) {
                tryVerify(() => Backend.requestCount("/a.png") === 1)
                wait(50)
            }
            compare(String(image.source), "")
            compare(image.visible, false)
            compare(child(page, "avatarInitials").visible, false)
            compare(child(page, "avatarCircle").color, Qt.color("#FF4F5BD5")) // the plain circle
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
        rows(page)
        child(page, "revokeOthersButton").forceActiveFocus(Qt.TabFocusReason)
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
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(["s1"]))
        Backend.answer("DELETE", "/auth/sessions/s1", 200, '{"message":"ok"}')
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
        tryCompare(App.router, "location", "/login")
        // the account is gone; the page, still drawn while it would slide out, keeps what it showed
        compare(App.account, null)
        compare(page.model.fullName, "Kovács Anna")
        compare(child(page, "headerName").text, "Kovács Anna")
        // then, behind it, this session ends at the backend too
        tryVerify(() => Backend.requestCount("/auth/sessions/s1") === 1)
        compare(Backend.requestCount("/auth/sessions"), 1)
        wait(50)
        compare(Backend.totalRequests(), 2)
    }

    // Top to bottom: the avatar, the rows of each card, in the sessions card
    // its refresh button, each other device's sign-out and "all others".
    function test_tabOrder_data() {
        return [
            { tag: "three devices", ids: ["s1", "s2", "s3"],
              names: ["backButton", "headerAvatarButton", "nameTile", "emailTile", "passwordTile", "twoFactorSwitch",
                      "refreshSessionsButton", "revoke 1", "revoke 2", "revokeOthersButton",
                      "themeModeSelect", "signOutTile"] },
            { tag: "only this device", ids: ["s1"],
              names: ["backButton", "headerAvatarButton", "nameTile", "emailTile", "passwordTile", "twoFactorSwitch",
                      "refreshSessionsButton", "themeModeSelect", "signOutTile"] },
        ]
    }
    function test_tabOrder(data) {
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(data.ids))
        const page = openSignedIn()
        compare(rows(page).length, data.ids.length)
        const order = data.names.map(name => name.startsWith("revoke ")
                                     ? revokeButtonOf(page, Number(name.split(" ")[1])) : child(page, name))
        const label = (i) => data.names[i % order.length]
        const focused = []
        order[0].forceActiveFocus(Qt.TabFocusReason)
        focused.push(root.Window.activeFocusItem)
        for (let i = 1; i <= order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(order[i % order.length].activeFocus, "Tab to " + label(i))
            if (i < order.length)
                focused.push(root.Window.activeFocusItem)
        }
        for (let i = order.length - 1; i >= 0; --i) {
            keyClick(Qt.Key_Backtab)
            verify(order[i].activeFocus, "Backtab to " + label(i))
        }
        // every stop has a name for assistive technology
        const names = focused.map(item => Accessibility.name(item))
        for (let i = 0; i < names.length; ++i)
            verify(names[i] !== "", "accessible name of " + label(i))
        compare(names[1], "Profilkép kiválasztása")
        compare(names[2], "Név")
        compare(names[6], "Frissítés")
        if (data.ids.length === 3) {
            compare(names[7], "Kijelentkeztetés: Gép s2")
            compare(names[8], "Kijelentkeztetés: Gép s3")
            compare(names[9], "Összes többi kijelentkeztetése")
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
        verify(child(page, "headerAvatarButton").activeFocus)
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

    // --- the header on the page ------------------------------------------------

    function test_memberSince_data() {
        return [
            { tag: "date known", createdAt: "2021-06-15T12:00:00", shown: true, text: "Tag 2021. óta" },
            { tag: "no date", createdAt: null, shown: false, text: "" },
        ]
    }
    function test_memberSince(data) {
        verify(Backend.signInWith(JSON.stringify({ id: "u1", full_name: "Kovács Anna", email: "anna@example.com",
                                                   two_factor_enabled: false, created_at: data.createdAt })))
        const page = open()
        const line = child(page, "headerMemberSince")
        compare(line.visible, data.shown)
        if (data.shown)
            compare(line.text, data.text)
    }

    // The entry plays when the content is built; a reload that keeps the
    // content keeps the header and does not play it again.
    function test_headerEntryNotReplayedOnReload() {
        const page = openSignedIn()
        const header = child(page, "header")
        tryCompare(header.entryAnimation, "running", false, 3000)
        compare(header.opacity, 1)
        Backend.answer("GET", "/auth/me", 200, Backend.userJson("Nagy Béla", "bela@example.com"))
        keyClick(Qt.Key_F5)
        tryCompare(child(page, "headerName"), "text", "Nagy Béla", 3000)
        tryCompare(page.model, "refreshing", false, 3000)
        verify(child(page, "header") === header, "the same header")
        verify(!header.entryAnimation.running, "not replayed")
        compare(header.opacity, 1)
        compare(child(page, "headerEmail").text, "bela@example.com")
    }

    // After the error view the content is new, and so is its entry.
    function test_headerEntryAfterTheErrorView() {
        const page = openSignedIn()
        Backend.answer("GET", "/auth/me", 503, '{"detail":"A szolgáltatás nem érhető el."}')
        keyClick(Qt.Key_F5)
        tryCompare(page.model, "view", ProfileViewModel.Error, 3000)
        Backend.answer("GET", "/auth/me", 200, Backend.userJson("Kovács Anna", "anna@example.com"))
        mouseClick(child(child(page, "errorState"), "retryButton"))
        tryCompare(page.model, "view", ProfileViewModel.Content, 3000)
        const header = child(page, "header")
        verify(header.entryAnimation.running || header.entry > 0, "entry started")
        tryCompare(header, "opacity", 1, 3000)
    }

    // The header's and the sessions card's clocks stop while a sheet or a
    // dialog covers the page, and when the window is minimised.
    function test_clocksStopWhileThePageIsCovered() {
        const page = openSignedIn()
        const header = child(page, "header")
        const clocks = [header.shimmer.animation, header.avatar.animation]
        for (const clock of clocks) tryCompare(clock, "running", true)
        const sheet = openedSheet(page, "nameTile")
        for (const clock of clocks) tryCompare(clock, "running", false, 3000)
        dismiss(page, sheet, "escape")
        for (const clock of clocks) tryCompare(clock, "running", true, 3000)

        const toggle = child(page, "twoFactorSwitch")
        child(page, "content").reveal(toggle)
        mouseClick(toggle)
        const dialog = child(page, "twoFactorSetupDialog")
        tryCompare(dialog, "opened", true)
        for (const clock of clocks) tryCompare(clock, "running", false, 3000)
        dialog.close()
        tryVerify(() => findChild(page, "twoFactorSetupDialog") === null)
        for (const clock of clocks) tryCompare(clock, "running", true, 3000)

        const window = root.Window.window
        window.showMinimized()
        for (const clock of clocks) tryCompare(clock, "running", false, 3000)
        window.showNormal()
        for (const clock of clocks) tryCompare(clock, "running", true, 3000)
    }

    function test_clocksRestWhileTheHeaderIsScrolledAway() {
        const page = openSignedIn("Kovács Anna", "anna@example.com", { height: 400 })
        const list = child(page, "content")
        const header = child(page, "header")
        const clocks = [header.shimmer.animation, header.avatar.animation]
        for (const clock of clocks) tryCompare(clock, "running", true)
        tryCompare(header.entryAnimation, "running", false, 3000)
        list.contentY = list.originY + list.contentHeight - list.height
        verify(header.mapToItem(list, 0, 0).y + header.height < 0, "scrolled above the view")
        for (const clock of clocks) tryCompare(clock, "running", false, 3000)
        // a sliver of the card in view is enough
        list.contentY += header.mapToItem(list, 0, 0).y + header.height - 10
        for (const clock of clocks) tryCompare(clock, "running", true, 3000)
    }

    // A picked picture shows on the page; a file that is no picture says so
    // in the page's snack bar and keeps the picture.
    function test_pickOnThePage() {
        const page = openSignedIn()
        const opened = pickerOpened
        opened.clear()
        const file = Backend.scratchUrl("kep.png")
        let saved = false
        swatch.grabToImage(result => { saved = result.saveToFile(String(file).replace("file://", "")) })
        tryVerify(() => saved, 5000, "picture written")
        mouseClick(child(page, "headerAvatarButton"))
        compare(opened.count, 1)
        App.imagePicker.accept(file)
        tryCompare(child(page, "avatarPicture"), "visible", true, 5000)
        verify(Keychain.has("avatar_image"))
        const stored = Keychain.value("avatar_image")

        child(page, "headerAvatarButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(opened.count, 2)
        App.imagePicker.accept(Backend.scratchUrl("nincs-ilyen.png"))
        tryCompare(page.snackbar, "currentText", "Nem sikerült betölteni a képet.", 5000)
        compare(child(page, "avatarPicture").visible, true)
        compare(Keychain.value("avatar_image"), stored)
    }
    Rectangle { id: swatch; width: 32; height: 32; color: "#FF2E7D32"; visible: true; z: -1 }
    SignalSpy { id: pickerOpened; target: App.imagePicker; signalName: "openRequested" }

    // --- the sessions card on the page -------------------------------------------

    function test_sessionsOnThePage() {
        const page = openSignedIn()
        const section = child(page, "sessionsSection")
        compare(child(section, "sectionTitle").text, "Aktív munkamenetek")
        const tiles = rows(page)
        compare(tiles.length, 3)
        compare(tiles.map(t => t.deviceName), ["Gép s1", "Gép s2", "Gép s3"])
        compare(tiles.map(t => child(t, "currentBadge").visible), [true, false, false])
        compare(child(tiles[0], "currentBadge").children[0].text, "ez az eszköz")
        compare(tiles.map(t => child(t, "revokeButton").visible), [false, true, true])
        compare(tiles.map(t => child(t, "platformIcon").name), ["computer", "smartphone", "language"])
        compare(child(tiles[1], "sessionDetails").text, "10.0.0.2 \u2022 ismeretlen")
        verify(child(page, "revokeOthersButton").visible)
        // three rows fit: nothing scrolls inside the card
        compare(child(page, "sessionsScrollBar").visible, false)

        // signing one out: its row goes once the backend's new list arrives
        Backend.answer("DELETE", "/auth/sessions/s2", 200, "{}")
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(["s1", "s3"]))
        Backend.clearRequests()
        const button = revokeButtonOf(page, 1)
        child(page, "content").reveal(button)
        mouseClick(button)
        tryCompare(child(page, "sessionsList"), "count", 2, 5000)
        compare(Backend.requestCount("/auth/sessions/s2"), 1)
        compare(rows(page).map(t => t.deviceName), ["Gép s1", "Gép s3"])
        tryCompare(page.snackbar, "currentText", "Munkamenet kijelentkeztetve.", 5000)
        // the page's pull does not reload the list
        Backend.clearRequests()
        keyClick(Qt.Key_F5)
        tryCompare(page.model, "refreshing", false, 3000)
        compare(Backend.requestCount("/auth/sessions"), 0)
    }

    // Device names are the backend's text: shown as typed, never as markup.
    function test_sessionNamesArePlainText() {
        const probe = Backend.url("/probe.png")
        const names = ["Ez a gép", '<img src="' + probe + '">', "<b>Telefon</b>"]
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(["s1", "s2", "s3"], names))
        const page = openSignedIn()
        const tiles = rows(page)
        for (let i = 0; i < 3; ++i) {
            const text = child(tiles[i], "deviceName")
            compare(text.text, names[i])
            compare(text.textFormat, Text.PlainText)
        }
        wait(100)
        compare(Backend.requestCount("/probe.png"), 0)
    }

    // The accessibility "press" does what a click does, on every button of
    // the header and the sessions card.
    function test_accessiblePress_data() {
        return [
            { tag: "avatar", target: "headerAvatarButton" },
            { tag: "refresh", target: "refreshSessionsButton" },
            { tag: "one device's sign-out", target: "revoke 2" },
            { tag: "all others", target: "revokeOthersButton" },
        ]
    }
    function test_accessiblePress(data) {
        const page = openSignedIn()
        rows(page)
        const target = data.target === "revoke 2" ? revokeButtonOf(page, 2) : child(page, data.target)
        const opened = pickerOpened
        opened.clear()
        Backend.answer("DELETE", "/auth/sessions/s3", 200, "{}")
        Backend.clearRequests()
        verify(Accessibility.press(target), "offers a press action")
        if (data.target === "headerAvatarButton") {
            compare(opened.count, 1)
            App.imagePicker.reject()
        } else if (data.target === "refreshSessionsButton") {
            tryVerify(() => Backend.requestCount("/auth/sessions") === 1, 5000)
        } else if (data.target === "revoke 2") {
            tryVerify(() => Backend.requestCount("/auth/sessions/s3") === 1, 5000)
        } else {
            const dialog = child(child(page, "content"), "revokeOthersDialog")
            tryCompare(dialog, "opened", true)
            compare(Backend.requestCount("/auth/sessions/revoke-others"), 0)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
        }
    }

    // Signing all others out from the page: the question first, then one request.
    function test_signOutOthersFromThePage() {
        const page = openSignedIn()
        rows(page)
        Backend.answer("POST", "/auth/sessions/revoke-others", 200, "{}")
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(["s1"]))
        Backend.clearRequests()
        const button = child(page, "revokeOthersButton")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const dialog = child(child(page, "content"), "revokeOthersDialog")
        tryCompare(dialog, "opened", true)
        compare(Backend.requestCount("/auth/sessions/revoke-others"), 0)
        mouseClick(child(dialog.contentItem.parent.parent, "revokeOthersConfirm"))
        tryCompare(child(page, "sessionsList"), "count", 1, 5000)
        compare(Backend.requestCount("/auth/sessions/revoke-others"), 1)
        tryCompare(page.snackbar, "currentText", "A többi munkamenet kijelentkeztetve.", 5000)
        compare(child(page, "revokeOthersButton").visible, false)
    }

    // A long list scrolls inside its card and reuses its rows; Tab still walks
    // the sign-out buttons in the list's order and brings each into view.
    function test_tabWalksALongListInOrder() {
        const ids = []
        for (let i = 0; i < 60; ++i) ids.push("s" + i)
        Backend.answer("GET", "/auth/sessions", 200, root.sessionsJson(ids))
        const page = openSignedIn()
        const list = child(page, "sessionsList")
        tryCompare(list, "count", 60, 5000)
        verify(list.contentHeight > list.height, "scrolls inside the card")
        const bar = child(page, "sessionsScrollBar")
        verify(bar.visible, "a scroll bar tells that more rows follow")
        // the cut row at the foot of the card tells it too
        const rowHeight = list.contentHeight / 60
        verify(list.height % rowHeight > 8 && rowHeight - list.height % rowHeight > 8,
               "the card ends inside a row: " + list.height + " / " + rowHeight)
        // scrolled to the end and back: the delegates are reused out of order
        list.positionViewAtEnd()
        waitForRendering(list)
        list.positionViewAtBeginning()
        waitForRendering(list)
        child(page, "refreshSessionsButton").forceActiveFocus(Qt.TabFocusReason)
        const inView = (item) => {
            const y = item.mapToItem(list, 0, 0).y
            return y >= -0.5 && y + item.height <= list.height + 0.5
        }
        for (let row = 1; row < 60; ++row) {
            keyClick(Qt.Key_Tab)
            const focused = list.itemAtIndex(row)
            verify(focused && focused.tile.revokeButton.activeFocus, "Tab to row " + row)
            verify(inView(focused.tile.revokeButton), "row " + row + " in view")
        }
        keyClick(Qt.Key_Tab)
        verify(child(page, "revokeOthersButton").activeFocus)
        for (let row = 59; row >= 1; --row) {
            keyClick(Qt.Key_Backtab)
            const focused = list.itemAtIndex(row)
            verify(focused && focused.tile.revokeButton.activeFocus, "Backtab to row " + row)
        }
        keyClick(Qt.Key_Backtab)
        verify(child(page, "refreshSessionsButton").activeFocus)
        // Space on a focused row signs that device out
        Backend.answer("DELETE", "/auth/sessions/s7", 200, "{}")
        Backend.clearRequests()
        for (let row = 1; row <= 7; ++row) keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Space)
        tryVerify(() => Backend.requestCount("/auth/sessions/s7") === 1, 5000)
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
        tryCompare(child(page, "loadingIndicator"), "running", true)
        compare(findChild(page, "content"), null)
        compare(findChild(page, "errorState"), null)
        tryCompare(page.model, "view", ProfileViewModel.Content, 3000)
        compare(child(page, "loadingIndicator").visible, false)
        compare(child(page, "loadingIndicator").running, false)
        compare(child(page, "headerName").text, "Kovács Anna Mária")
    }

    function test_errorView_data() {
        return [
            { tag: "backend message", status: 503, body: '{"detail":"A szolgáltatás nem érhető el."}',
              message: "A szolgáltatás nem érhető el." },
            { tag: "not a backend failure", status: 200, body: '[1, 2]', message: "Nem sikerült betölteni a profilt." },
        ]
    }
    // A refresh has no fallback: its failure shows the error view, whose
    // button tries again (and fails again here).
    function test_errorView(data) {
        const page = openSignedIn()
        Backend.answer("GET", "/auth/me", data.status, data.body)
        page.model.refresh()
        tryCompare(page.model, "view", ProfileViewModel.Error)
        const error = child(page, "errorState")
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
        } else if (how === "button") {
            const close = child(sheet.contentItem, "sheetCloseButton")
            compare(close.Accessible.name, "Bezárás")
            compare(close.toolTip, "Bezárás")
            mouseClick(close)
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
        compare(child(sheet.contentItem, "errorBanner").text, "A név túl hosszú.")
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
                 { tag: "close button", how: "button" }, { tag: "close button while busy", how: "button", busy: true },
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
        verify(current.input.field.activeFocus, "refused: the first field to correct has the keys")

        // Tab from the current password lands on its eye: what is typed there
        // stays out of the password
        typeInto(current, "regijelszo")
        keyClick(Qt.Key_Tab)
        verify(current.toggle.activeFocus)
        for (const c of "ujjelszo1") keyClick(c)
        compare(current.text, "regijelszo")

        Backend.answer("POST", "/auth/change-password", 400, '{"detail":"Hibás jelenlegi jelszó."}')
        typeInto(confirm, "ujjelszo1")
        keyClick(Qt.Key_Return)
        tryCompare(child(c, "errorBanner"), "text", "Hibás jelenlegi jelszó.")
        compare(Backend.lastBody("/auth/change-password"),
                '{"current_password":"regijelszo","new_password":"ujjelszo1"}')
        tryVerify(() => current.input.field.activeFocus, 1000, "refused by the backend: back to the current password")
        waitForRendering(c)

        Backend.answer("POST", "/auth/change-password", 200, '{"message":"ok"}')
        mouseClick(child(c, "submitButton"))
        tryVerify(() => page._openSheet === null, 3000)
        tryCompare(page.snackbar, "currentText", "Jelszó módosítva.")
        compare(Backend.requestCount("/auth/change-password"), 2)
    }

    // The meter under "Új jelszó" only: it rates the signed-in person's own
    // name as a known word and is that field's accessible description.
    function test_changePasswordSheetRatesTheNewPassword() {
        const page = openSignedIn("Kovács Anna", "anna@example.com")
        const sheet = openedSheet(page, "passwordTile")
        const c = sheet.contentItem
        const next = child(c, "newPasswordField")
        const meter = child(next, "strengthMeter")
        verify(!meter.visible, "nothing typed")
        typeInto(child(c, "currentPasswordField"), "hajnali kava piros esernyo")
        verify(!child(child(c, "currentPasswordField"), "strengthMeter").visible, "the current password is not rated")

        typeInto(next, "KovacsAnna2024!")
        compare(meter.level, 1)
        compare(child(meter, "strengthLabel").text, "Nagyon gyenge")
        compare(next.input.field.Accessible.description, "Nagyon gyenge")
        typeInto(next, "hajnali kava piros esernyo")
        compare(meter.level, 4)
        compare(child(meter, "strengthLabel").text, "Erős")
        verify(!child(child(c, "confirmationField"), "strengthMeter").visible, "the confirmation has no meter")
        dismiss(page, sheet, "escape")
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
        compare(child(c, "errorBanner").text, "Ez már a jelenlegi email címed.")
        compare(sheet.form.busy, false)
        compare(Backend.totalRequests(), 0)
        verify(address.input.field.activeFocus, "the address to correct has the keys")
        waitForRendering(c)

        Backend.answer("POST", "/auth/change-email", 409, '{"detail":"Ez az email cím már foglalt."}')
        typeInto(address, "  Uj.Cim@example.com ")
        keyClick(Qt.Key_Tab) // on to the password; Enter there sends
        password.input.field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(child(c, "errorBanner"), "text", "Ez az email cím már foglalt.")
        compare(Backend.lastBody("/auth/change-email"),
                '{"new_email":"Uj.Cim@example.com","current_password":"jelszo123"}')
        tryVerify(() => password.input.field.activeFocus, 1000, "refused by the backend: back to the password")

        Backend.answer("POST", "/auth/change-email", 200, '{"message":"ok"}')
        mouseClick(child(c, "submitButton"))
        tryVerify(() => page._openSheet === null, 3000)
        tryCompare(page.snackbar, "currentText", "Megerősítő emailt küldtünk az új címre.")
        // the address changes only once the link is opened
        compare(child(child(page, "emailTile"), "tileSubtitle").text, "anna@example.com")
    }
}
}
