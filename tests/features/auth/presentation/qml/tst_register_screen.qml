import QtQuick
import QtTest
import Veltrin.App
import Veltrin.Auth

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: registerComponent
        RegisterScreen { width: root.width; height: root.height }
    }
    Component {
        id: verifyComponent
        VerifyEmailScreen { width: root.width; height: root.height }
    }
    Component {
        id: loginComponent
        LoginScreen { width: root.width; height: root.height }
    }

TestCase {
    id: testCase
    name: "RegisterAndVerifyScreens"
    when: windowShown

    property var page: null

    function init() {
        verify(Backend.settle())
        App.router.go("/login")
        App.router.push("/register")
        Backend.clearRequests()
        page = createTemporaryObject(registerComponent, root)
        verify(page)
        page.snackbar.transitionDuration = 0
        waitForRendering(page)
    }

    function child(name, from) {
        const item = findChild(from || page, name)
        verify(item, name)
        return item
    }
    function input(name) { return child(name).input.field }
    function click(name) { mouseClick(child(name)) }
    function fill(name, email, password, confirmation) {
        child("nameField").text = name
        child("emailField").text = email
        child("passwordField").text = password
        child("confirmField").text = confirmation
    }

    function test_emptySubmitShowsEveryMessageAndSendsNothing() {
        click("submitButton")
        compare(child("nameField").errorText, "A név kötelező.")
        compare(child("emailField").errorText, "Add meg az email címed.")
        compare(child("passwordField").errorText, "Add meg a jelszót.")
        compare(child("confirmField").errorText, "") // equal to the (empty) password
        wait(100)
        compare(Backend.totalRequests(), 0)
    }

    // The meter under "Jelszó" shows once something is typed, rates the name
    // typed above as a known word, and is the field's accessible description.
    function test_strengthMeterUnderThePassword() {
        const field = child("passwordField")
        const meter = child("strengthMeter", field)
        verify(!meter.visible, "nothing typed")
        compare(input("passwordField").Accessible.description, "")
        verify(!child("strengthMeter", child("confirmField")).visible, "the confirmation has no meter")

        child("nameField").text = "Kovács Anna"
        field.text = "KovacsAnna2024!"
        verify(meter.visible)
        compare(meter.level, 1)
        compare(child("strengthLabel", meter).text, "Nagyon gyenge")
        compare(input("passwordField").Accessible.description, "Nagyon gyenge")

        field.text = "hajnali kávé piros esernyő"
        compare(meter.level, 4)
        compare(child("strengthLabel", meter).text, "Erős")
        compare(input("passwordField").Accessible.description, "Erős")

        // the validator's message and the step are both read
        field.text = "abc"
        click("submitButton")
        compare(input("passwordField").Accessible.description, "Legalább 8 karakter szükséges. Nagyon gyenge")

        field.text = ""
        verify(!meter.visible)
    }

    // A very weak password is still sent: the meter only advises.
    function test_weakPasswordIsSent() {
        Backend.answer("POST", "/auth/register", 201, "{}")
        fill("Kovács Anna", "anna@example.com", "password", "password")
        compare(child("strengthMeter", child("passwordField")).level, 1)
        click("submitButton")
        tryCompare(App.router, "location", "/verify-email?email=anna%40example.com")
        verify(Backend.lastBody("/auth/register").indexOf('"password":"password"') >= 0)
    }

    function test_confirmationMustMatchExactly() {
        fill("Kovács Anna", "anna@example.com", "jelszo123", "jelszo123 ")
        click("submitButton")
        compare(child("confirmField").errorText, "A két jelszó nem egyezik.")
        compare(child("nameField").errorText, "")
        wait(100)
        compare(Backend.totalRequests(), 0)
    }

    function test_successReplacesTheStackByTheEncodedNotice() {
        Backend.answer("POST", "/auth/register", 201, '{}')
        fill("  Kovács Anna ", " anna+crm@example.com ", "jelszo123 ", "jelszo123 ")
        click("submitButton")
        tryCompare(App.router, "location", "/verify-email?email=anna%2Bcrm%40example.com")
        compare(App.router.stack.length, 1)
        const body = JSON.parse(Backend.lastBody("/auth/register"))
        compare(body.email, "anna+crm@example.com")
        compare(body.full_name, "Kovács Anna")
        compare(body.password, "jelszo123 ")
    }

    function test_failureShowsOneSnackBar() {
        Backend.answer("POST", "/auth/register", 409, '{"message":"Ez az email cím már foglalt."}')
        fill("Kovács Anna", "anna@example.com", "jelszo123", "jelszo123")
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Ez az email cím már foglalt.")
        compare(page.form.busy, false)
        Backend.answer("POST", "/auth/register", 500, '{"message":"Szerverhiba."}')
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Szerverhiba.")
        compare(page.snackbar.pendingCount, 0)
        compare(App.router.stack, ["/login", "/register"])
    }

    function test_busyIgnoresButtonAndEnter() {
        Backend.answer("POST", "/auth/register", 409, '{"message":"Foglalt."}', 400)
        fill("Kovács Anna", "anna@example.com", "jelszo123", "jelszo123")
        input("confirmField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(page.form.busy, true)
        click("submitButton")
        input("confirmField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(page.form, "busy", false, 3000)
        compare(Backend.requestCount("/auth/register"), 1)
    }

    function test_pageClosedBeforeTheReply() {
        Backend.answer("POST", "/auth/register", 201, '{}', 200)
        fill("Kovács Anna", "anna@example.com", "jelszo123", "jelszo123")
        click("submitButton")
        tryVerify(() => Backend.requestCount("/auth/register") === 1)
        page.destroy()
        page = null
        wait(400)
        compare(App.router.stack, ["/login", "/register"])
    }

    function test_enterMovesThroughTheFields() {
        input("nameField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(input("emailField").activeFocus)
        keyClick(Qt.Key_Return)
        verify(input("passwordField").activeFocus)
        keyClick(Qt.Key_Return) // past the field's own toggle
        verify(input("confirmField").activeFocus)
    }

    function test_tabOrderFollowsReadingOrder() {
        input("nameField").forceActiveFocus()
        const order = [input("emailField"), input("passwordField"), child("passwordField").toggle,
                       input("confirmField"), child("confirmField").toggle, child("submitButton"), child("loginLink")]
        for (const item of order) {
            keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName || item.toString())
        }
    }

    function test_loginLinkReplacesTheStack() {
        click("loginLink")
        compare(App.router.stack, ["/login"])
    }

    function test_noticeShowsTheAddressAndLeadsToLogin() {
        App.router.go("/verify-email?email=anna%2Bcrm%40example.com")
        const props = App.router.pageProperties(App.router.location)
        const notice = createTemporaryObject(verifyComponent, root, props)
        waitForRendering(notice)
        compare(child("addressText", notice).text, "anna+crm@example.com")
        mouseClick(child("proceedButton", notice))
        compare(App.router.stack, ["/login?email=anna%2Bcrm%40example.com"])
        compare(App.router.canGoBack, false)
        // the sign-in page comes filled in, the keys in the password field
        const login = createTemporaryObject(loginComponent, root, App.router.pageProperties(App.router.location))
        waitForRendering(login)
        compare(child("emailField", login).text, "anna+crm@example.com")
        verify(child("passwordField", login).input.field.activeFocus)
    }

    function test_noticeTabOrder() {
        const notice = createTemporaryObject(verifyComponent, root, {email: "anna@example.com"})
        waitForRendering(notice)
        child("proceedButton", notice).forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(child("resendButton", notice).activeFocus)
    }

    function test_longAddressWrapsBesideACentredIcon() {
        const address = "nagyon.hosszu.email.cim.teszteleshez+valami@example-domain.com"
        const notice = createTemporaryObject(verifyComponent, root, {email: address, width: 400})
        waitForRendering(notice)
        const text = child("addressText", notice)
        const icon = child("addressIcon", notice)
        verify(text.lineCount > 1, "wraps: " + text.lineCount)
        const textCentre = text.mapToItem(notice, 0, text.height / 2).y
        const iconCentre = icon.mapToItem(notice, 0, icon.height / 2).y
        fuzzyCompare(iconCentre, textCentre, 1)
        // 20 px inside the box on the left, 12 px between icon and text
        compare(icon.mapToItem(text.parent.parent, 0, 0).x, 20)
        compare(text.x - (icon.x + icon.width), 12)
    }

    function test_noticeWithoutAnAddress() {
        const notice = createTemporaryObject(verifyComponent, root, App.router.pageProperties("/verify-email"))
        compare(child("addressText", notice).text, "a megadott email címed")
    }

    function test_resendShowsOneBarAtATimeWithoutTraffic() {
        const notice = createTemporaryObject(verifyComponent, root, {email: "anna@example.com"})
        waitForRendering(notice)
        notice.snackbar.transitionDuration = 0
        mouseClick(child("resendButton", notice))
        tryCompare(notice.snackbar, "currentText", "A linket innen nem tudjuk újraküldeni. Nézd meg a levélszemét (spam) mappát is.")
        child("resendButton", notice).forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(notice.snackbar, "currentText", "A linket innen nem tudjuk újraküldeni. Nézd meg a levélszemét (spam) mappát is.")
        compare(notice.snackbar.pendingCount, 0)
        wait(100)
        compare(Backend.totalRequests(), 0)
    }
}
}
