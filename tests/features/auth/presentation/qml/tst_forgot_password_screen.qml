import QtQuick
import QtTest
import Veltrin.App
import Veltrin.Auth

Item {
    id: root
    width: 400
    height: 700

    Component {
        id: pageComponent
        ForgotPasswordScreen { width: root.width; height: root.height }
    }

TestCase {
    id: testCase
    name: "ForgotPasswordScreen"
    when: windowShown

    property var page: null

    function init() {
        verify(Backend.settle())
        App.router.go("/login")
        App.router.push("/forgot-password")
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

    function test_emptySubmitShowsTheMessageAndSendsNothing() {
        click("submitButton")
        compare(child("emailField").errorText, "Add meg az email címed.")
        wait(100)
        compare(Backend.totalRequests(), 0)
        compare(page.title, "Elfelejtett jelszó")
    }

    function test_trimmedAddressAndTheConfirmation() {
        Backend.answer("POST", "/auth/forgot-password", 200, '{}')
        child("emailField").text = "  anna@example.com "
        input("emailField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(page.form, "sent", true)
        compare(Backend.lastBody("/auth/forgot-password"), '{"email":"anna@example.com"}')
        compare(page.title, "Nézd meg a postafiókod")
        compare(page.subtitle, "Ha létezik fiók ezzel az email címmel, küldtünk egy jelszó-visszaállító linket.")
        compare(child("formView").visible, false)
        compare(child("confirmationView").visible, true)
        compare(child("addressText").text, "anna@example.com")
        click("backButton")
        compare(App.router.stack, ["/login"])
    }

    function test_longAddressWrapsBesideACentredIcon() {
        Backend.answer("POST", "/auth/forgot-password", 200, '{}')
        child("emailField").text = "nagyon.hosszu.email.cim.teszteleshez+valami@example-domain.com"
        click("submitButton")
        tryCompare(page.form, "sent", true)
        waitForRendering(page)
        const text = child("addressText")
        const icon = child("addressIcon")
        compare(icon.name, "mark_email_read") // the read-mail icon beside the address
        verify(text.lineCount > 1, "wraps: " + text.lineCount)
        fuzzyCompare(icon.mapToItem(page, 0, icon.height / 2).y, text.mapToItem(page, 0, text.height / 2).y, 1)
    }

    function test_failureKeepsTheFormWithOneSnackBar() {
        Backend.answer("POST", "/auth/forgot-password", 429, '{"message":"Túl sok kérés."}')
        child("emailField").text = "anna@example.com"
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Túl sok kérés.")
        compare(page.form.busy, false)
        compare(page.form.sent, false)
        Backend.answer("POST", "/auth/forgot-password", 500, '{"message":"Szerverhiba."}')
        click("submitButton")
        tryCompare(page.snackbar, "currentText", "Szerverhiba.")
        compare(page.snackbar.pendingCount, 0)
        compare(child("emailField").text, "anna@example.com")
    }

    function test_busyIgnoresButtonAndEnter() {
        Backend.answer("POST", "/auth/forgot-password", 200, '{}', 400)
        child("emailField").text = "anna@example.com"
        click("submitButton")
        compare(page.form.busy, true)
        click("submitButton")
        input("emailField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(page.form, "sent", true, 3000)
        compare(Backend.requestCount("/auth/forgot-password"), 1)
    }

    function test_pageClosedBeforeTheReply() {
        Backend.answer("POST", "/auth/forgot-password", 200, '{}', 200)
        child("emailField").text = "anna@example.com"
        click("submitButton")
        tryVerify(() => Backend.requestCount("/auth/forgot-password") === 1)
        page.destroy()
        page = null
        wait(400)
        compare(App.router.stack, ["/login", "/forgot-password"])
    }

    function test_tabOrderFollowsReadingOrder() {
        input("emailField").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(child("submitButton").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(child("loginLink").activeFocus)
        keyClick(Qt.Key_Return) // links work from the keyboard
        compare(App.router.stack, ["/login"])
    }

    function test_backLinkReplacesTheStack() {
        click("loginLink")
        compare(App.router.stack, ["/login"])
    }

    function test_narrowWindowShrinksTheFrame() {
        // 400 px wide: the column is the window less 48
        compare(child("emailField").width, 400 - 48)
    }
}
}
