import QtQuick
import QtTest
import Veltrin.App
import Veltrin.Auth

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        LoginScreen { width: root.width; height: root.height }
    }

TestCase {
    id: testCase
    name: "LoginScreen"
    when: windowShown

    property var page: null

    function init() {
        verify(Backend.settle())
        App.router.go("/login")
        Backend.clearRequests()
        page = createTemporaryObject(pageComponent, root)
        verify(page)
        page.snackbar.transitionDuration = 0
        waitForRendering(page)
    }

    function child(name) {
        const item = findChild(page, name)
        verify(item, name)
        return item
    }
    function input(name) { return child(name).input.field }
    function click(name) { mouseClick(child(name)) }
    function typeInto(name, text) {
        const field = input(name)
        mouseClick(field)
        verify(field.activeFocus)
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_emptySubmitShowsEveryMessageAndSendsNothing() {
        click("submitButton")
        compare(child("emailField").errorText, "Add meg az email címed.")
        compare(child("passwordField").errorText, "Add meg a jelszót.")
        compare(page.form.busy, false)
        wait(100)
        compare(Backend.totalRequests(), 0)
    }

    function test_addressTrimmedPasswordNot() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}')
        child("emailField").text = "  anna@example.com  "
        child("passwordField").text = "jelszo123 "
        click("submitButton")
        tryCompare(page.form, "busy", false)
        const body = JSON.parse(Backend.lastBody("/auth/login"))
        compare(body.email, "anna@example.com")
        compare(body.password, "jelszo123 ")
        // the fields keep their text
        compare(child("emailField").text, "  anna@example.com  ")
    }

    function test_oneSnackBarThePreviousDismissed() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}')
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "rosszjelszo"
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Hibás email vagy jelszó.")
        compare(page.form.busy, false)
        Backend.answer("POST", "/auth/login", 429, '{"message":"Túl sok próbálkozás."}')
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Túl sok próbálkozás.")
        // the first bar went away instead of waiting in line
        compare(page.snackbar.pendingCount, 0)
    }

    function test_busyIgnoresButtonAndEnter() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}', 400)
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "jelszo123"
        click("submitButton")
        compare(page.form.busy, true)
        compare(child("submitButton").text, "") // the spinner instead of the caption
        click("submitButton")
        input("passwordField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(page.form, "busy", false, 3000)
        compare(Backend.requestCount("/auth/login"), 1)
        compare(child("submitButton").text, "Bejelentkezés")
    }

    function test_pageClosedBeforeTheReply() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}', 200)
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "jelszo123"
        click("submitButton")
        tryVerify(() => Backend.requestCount("/auth/login") === 1)
        page.destroy()
        page = null
        wait(400)
        compare(App.router.location, "/login")
    }

    function test_notAnApiExceptionStillGetsAWord() {
        Backend.answer("POST", "/auth/login", 200, '{"token_type":"bearer"}')
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "jelszo123"
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Ismeretlen hiba történt.")
        compare(page.form.busy, false)
    }

    function test_enterMovesOnThenSubmits() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}', 300)
        typeInto("emailField", "anna@example.com")
        keyClick(Qt.Key_Return)
        verify(input("passwordField").activeFocus)
        compare(Backend.totalRequests(), 0)
        for (const c of "jelszo123") keyClick(c)
        keyClick(Qt.Key_Return)
        tryVerify(() => Backend.requestCount("/auth/login") === 1)
        // the keyboard focus left the page when the request went out...
        verify(!input("passwordField").activeFocus)
        tryCompare(page.form, "busy", false)
        // ...and comes back to the password with the refusal
        verify(input("passwordField").activeFocus)
    }

    // After a refused sign-in the keyboard is where the person retypes: the
    // password field (selected and retyped, Enter signs in), or the code field.
    function test_keyboardRetryAfterAFailure_data() {
        return [
            { tag: "wrong password, Enter", codeStep: false, viaButton: false },
            { tag: "wrong password, button", codeStep: false, viaButton: true },
            { tag: "wrong code, Enter", codeStep: true, viaButton: false },
            { tag: "wrong code, button", codeStep: true, viaButton: true },
        ]
    }
    function test_keyboardRetryAfterAFailure(data) {
        if (data.codeStep) {
            toCodeStep()
            Backend.answer("POST", "/auth/login", 401, '{"detail":"Érvénytelen hitelesítő kód.","two_factor_required":true}')
            for (const c of "111111") keyClick(c)
        } else {
            Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}')
            typeInto("emailField", "anna@example.com")
            keyClick(Qt.Key_Return)
            for (const c of "rosszjelszo") keyClick(c)
        }
        const requestsBefore = Backend.requestCount("/auth/login")
        if (data.viaButton)
            click(data.codeStep ? "confirmButton" : "submitButton")
        else
            keyClick(Qt.Key_Return)
        tryVerify(() => Backend.requestCount("/auth/login") === requestsBefore + 1)
        tryCompare(page.form, "busy", false)
        const field = data.codeStep ? child("codeField").field : input("passwordField")
        tryVerify(() => field.activeFocus, 1000, "focus back in the field to correct")
        // select what was typed, type it right, Enter
        keyClick(Qt.Key_A, Qt.ControlModifier)
        for (const c of (data.codeStep ? "222222" : "jojelszo1")) keyClick(c)
        compare(data.codeStep ? child("codeField").text : child("passwordField").text,
                data.codeStep ? "222222" : "jojelszo1")
        keyClick(Qt.Key_Return)
        tryVerify(() => Backend.requestCount("/auth/login") === requestsBefore + 2)
        const body = JSON.parse(Backend.lastBody("/auth/login"))
        if (data.codeStep)
            compare(body.otp_code, "222222")
        else
            compare(body.password, "jojelszo1")
        tryCompare(page.form, "busy", false)
    }

    // A refused submit leaves the focus in the first field to correct, even
    // when Enter in the last field ended its editing.
    function test_refusedSubmitFocusesTheFieldToCorrect() {
        typeInto("emailField", "anna@example")
        keyClick(Qt.Key_Return)
        for (const c of "jelszo123") keyClick(c)
        keyClick(Qt.Key_Return)
        compare(child("emailField").errorText, "Érvénytelen email cím.")
        verify(input("emailField").activeFocus)
        keyClick(Qt.Key_End)
        for (const c of ".com") keyClick(c)
        compare(child("emailField").text, "anna@example.com")
        input("passwordField").forceActiveFocus()
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick("x")
        keyClick(Qt.Key_Return)
        compare(child("passwordField").errorText, "Legalább 8 karakter szükséges.")
        verify(input("passwordField").activeFocus)
        compare(Backend.totalRequests(), 0)
    }

    function test_signInReroutesHome() {
        Backend.answer("POST", "/auth/login", 200, '{"access_token":"opaque-token"}')
        Backend.answer("GET", "/auth/me", 200, '{"id":"u1","email":"anna@example.com","full_name":"Kovács Anna"}')
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "jelszo123"
        click("submitButton")
        tryCompare(App.router, "location", "/")
        Backend.signOut()
        compare(App.router.location, "/login")
    }

    function test_toggleShowsAndHidesThePassword() {
        const field = child("passwordField")
        const toggle = field.toggle
        compare(input("passwordField").echoMode, TextInput.Password)
        compare(toggle.iconName, "visibility")
        mouseClick(toggle)
        compare(input("passwordField").echoMode, TextInput.Normal)
        compare(toggle.iconName, "visibility_off")
        mouseClick(toggle)
        compare(input("passwordField").echoMode, TextInput.Password)
        compare(toggle.iconName, "visibility")
        // the address field has no toggle and never hides its text
        compare(child("emailField").toggle.visible, false)
        compare(input("emailField").echoMode, TextInput.Normal)
        // the toggle works from the keyboard too
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(input("passwordField").echoMode, TextInput.Normal)
    }

    function test_tabOrderFollowsReadingOrder() {
        input("emailField").forceActiveFocus()
        const order = [input("passwordField"), child("passwordField").toggle, child("forgotLink"),
                       child("submitButton"), child("registerLink")]
        for (const item of order) {
            keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName || item.toString())
        }
    }

    function test_shortWindowScrollsToTheFocusedControl() {
        page.height = 320
        waitForRendering(page)
        verify(page.flickable.contentHeight > page.flickable.height)
        compare(page.flickable.contentY, 0) // the brand mark scrolls with the rest
        input("emailField").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        verify(child("submitButton").activeFocus)
        const y = child("submitButton").mapToItem(page, 0, 0).y
        verify(y >= 0 && y + child("submitButton").height <= page.height, "submit button in view: " + y)
    }

    function test_linksOpenTheirPagesAbove() {
        click("registerLink")
        compare(App.router.stack, ["/login", "/register"])
        App.router.back()
        child("forgotLink").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(App.router.stack, ["/login", "/forgot-password"])
    }

    // --- the code step of two-factor authentication ------------------------

    readonly property string twoFactorBody:
        '{"detail":"Add meg a hitelesítő alkalmazásban látható 6 jegyű kódot vagy egy tartalék kódot.","two_factor_required":true}'

    function toCodeStep() {
        Backend.answer("POST", "/auth/login", 401, twoFactorBody)
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "jelszo123"
        click("submitButton")
        tryCompare(page.form, "codeStep", true)
        tryCompare(page.form, "busy", false)
    }

    function test_codeStepReplacesTheFieldsInTheSameFrame() {
        toCodeStep()
        compare(page.title, "Kétlépcsős hitelesítés")
        compare(page.subtitle, "Írd be a hitelesítő appodban látható 6 jegyű kódot.")
        compare(child("emailField").visible, false)
        compare(child("passwordField").visible, false)
        compare(child("submitButton").visible, false)
        const code = child("codeField")
        verify(code.visible)
        verify(code.field.activeFocus) // ready to type
        compare(code.placeholderText, "\u2022\u2022\u2022\u2022\u2022\u2022")
        compare(code.field.horizontalAlignment, TextInput.AlignHCenter)
        compare(code.field.font.pixelSize, 22)
        compare(code.field.font.letterSpacing, 8)
        compare(code.Accessible.name, "Hitelesítő kód")
        compare(child("confirmButton").Accessible.name, "Megerősítés")
        compare(child("recoveryLink").text, "Tartalék kód használata")
        compare(child("backLink").text, "Vissza")
        // Longer input is cut to six characters; no snack bar for the step itself.
        for (const c of "12345678") keyClick(c)
        compare(code.text, "123456")
        compare(page.snackbar.currentText, "")
    }

    function test_enterSubmitsTheCode() {
        toCodeStep()
        for (const c of "12345") keyClick(c)
        keyClick(Qt.Key_Return)
        compare(child("codeField").errorText, "Add meg a 6 jegyű kódot.")
        wait(50)
        compare(Backend.requestCount("/auth/login"), 1)
        Backend.answer("POST", "/auth/login", 401, '{"detail":"Érvénytelen hitelesítő kód.","two_factor_required":true}')
        keyClick("6")
        keyClick(Qt.Key_Enter)
        tryCompare(page.snackbar, "currentText", "Érvénytelen hitelesítő kód.")
        compare(page.form.busy, false)
        compare(child("codeField").errorText, "")
        compare(child("codeField").text, "123456")
        const body = JSON.parse(Backend.lastBody("/auth/login"))
        compare(Object.keys(body), ["email", "password", "device_data", "ip_address", "otp_code"])
        compare(body.otp_code, "123456")
        verify(page.form.codeStep)
    }

    function test_codeStepTabOrder() {
        toCodeStep()
        verify(child("codeField").field.activeFocus)
        const order = [child("recoveryLink"), child("confirmButton"), child("backLink")]
        for (const item of order) {
            keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName)
        }
        // The swapped field takes the code field's place in the chain.
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(child("recoveryLink").activeFocus)
        keyClick(Qt.Key_Space)
        verify(child("recoveryField").input.field.activeFocus)
        keyClick(Qt.Key_Tab)
        verify(child("recoveryLink").activeFocus)
    }

    function test_swapToARecoveryCodeAndSignIn() {
        toCodeStep()
        click("recoveryLink")
        compare(child("codeField").visible, false)
        const recovery = child("recoveryField")
        verify(recovery.visible)
        verify(recovery.input.field.activeFocus)
        compare(recovery.label, "Tartalék kód")
        compare(recovery.input.Accessible.name, "Tartalék kód")
        compare(child("recoveryLink").text, "Hitelesítő kód használata")
        keyClick(Qt.Key_Return)
        compare(recovery.errorText, "Add meg a tartalék kódot.")
        wait(50)
        compare(Backend.requestCount("/auth/login"), 1)
        // and back to the app's code, then the recovery code once more
        click("recoveryLink")
        verify(child("codeField").visible)
        verify(child("codeField").field.activeFocus)
        click("recoveryLink")
        compare(recovery.errorText, "")
        Backend.answer("POST", "/auth/login", 200, '{"access_token":"opaque-token"}')
        Backend.answer("GET", "/auth/me", 200, '{"id":"u1","email":"anna@example.com","full_name":"Kovács Anna"}')
        for (const c of " ab12-cd34 ") keyClick(c)
        keyClick(Qt.Key_Return)
        tryCompare(App.router, "location", "/")
        const body = JSON.parse(Backend.lastBody("/auth/login"))
        compare(Object.keys(body), ["email", "password", "device_data", "ip_address", "recovery_code"])
        compare(body.recovery_code, "ab12-cd34")
        Backend.signOut()
    }

    function test_backReturnsToTheFilledFields() {
        toCodeStep()
        for (const c of "123") keyClick(c)
        click("backLink")
        compare(page.form.codeStep, false)
        compare(page.title, "Üdv újra!")
        compare(page.subtitle, "Jelentkezz be a fiókodba a folytatáshoz.")
        verify(child("emailField").visible)
        compare(child("emailField").text, "anna@example.com")
        compare(child("passwordField").text, "jelszo123")
        verify(input("emailField").activeFocus)
        compare(child("codeField").text, "") // a new code step starts empty
        click("submitButton")
        tryCompare(page.form, "codeStep", true)
        compare(child("codeField").text, "")
    }

    // The code step is made when an account first needs it, and then kept:
    // the same fields come back on the next visit, hidden in between.
    function test_codeStepMadeWhenFirstNeeded() {
        compare(findChild(page, "codeField"), null)
        compare(findChild(page, "confirmButton"), null)
        toCodeStep()
        const code = child("codeField")
        verify(code.visible)
        verify(code.field.activeFocus)
        click("backLink")
        compare(code.visible, false)
        compare(findChild(page, "codeField"), code)
        click("submitButton")
        tryCompare(page.form, "codeStep", true)
        compare(child("codeField"), code)
        verify(code.field.activeFocus)
    }

    function test_confirmButtonIsBusyAware() {
        toCodeStep()
        Backend.answer("POST", "/auth/login", 429, '{"detail":"Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később."}', 300)
        for (const c of "123456") keyClick(c)
        click("confirmButton")
        compare(page.form.busy, true)
        compare(child("confirmButton").loading, true)
        compare(child("recoveryLink").enabled, false)
        compare(child("backLink").enabled, false)
        keyClick(Qt.Key_Return)
        tryCompare(page.snackbar, "currentText", "Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később.", 3000)
        compare(Backend.requestCount("/auth/login"), 2)
        verify(child("confirmButton").enabled)
    }

    // A refusal that arrives while the registration page lies above the
    // sign-in page is told when the person comes back.
    function test_failureWhileAwayShowsOnReturn() {
        Backend.answer("POST", "/auth/login", 401, '{"message":"Hibás email vagy jelszó."}', 200)
        child("emailField").text = "anna@example.com"
        child("passwordField").text = "rosszjelszo"
        click("submitButton")
        click("registerLink")
        compare(App.router.location, "/register")
        tryCompare(page.form, "busy", false)
        wait(50)
        compare(page.snackbar.currentText, "")
        App.router.back()
        tryCompare(page.snackbar, "currentText", "Hibás email vagy jelszó.")
    }
}
}
