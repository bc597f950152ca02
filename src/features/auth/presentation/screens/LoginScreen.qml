// The sign-in page at /login. An account with two-factor authentication gets
// the code step in the same frame, in place of the address and password; its
// fields are made the first time it is needed (most sign-ins never see it).
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth

AuthShell {
    id: page
    objectName: "loginScreen"
    readonly property alias form: loginForm
    title: loginForm.codeStep ? "Kétlépcsős hitelesítés" : "Üdv újra!"
    subtitle: !loginForm.codeStep ? "Jelentkezz be a fiókodba a folytatáshoz."
            : loginForm.recoveryMode ? "Írd be az egyik elmentett tartalék kódodat."
            : "Írd be a hitelesítő appodban látható 6 jegyű kódot."
    onLeaving: loginForm.close()
    // the address just registered (from /login?email=): only the password is left
    property string email: ""
    // the code step's fields, once it has been made
    property TwoFactorCodeField codeField: null
    property AuthTextField recoveryField: null
    Component.onCompleted: {
        if (email === "") return
        emailField.text = email
        passwordField.input.field.forceActiveFocus()
    }

    LoginForm {
        id: loginForm
        services: AuthServices
        email: emailField.text
        password: passwordField.text
        code: page.codeField ? page.codeField.text : ""
        recoveryCode: page.recoveryField ? page.recoveryField.text : ""
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
        onStepChanged: page.stepShown()
        onCorrect: (field) => page.focusField(field)
    }

    function showCodeStep() {
        if (codeStep.item) return
        codeStep.setSource("../widgets/LoginCodeStep.qml", { form: loginForm })
        const step = codeStep.item as LoginCodeStep
        page.codeField = step.codeField
        page.recoveryField = step.recoveryField
    }

    function focusField(field) {
        if (field === "email") {
            emailField.input.field.forceActiveFocus()
        } else if (field === "password") {
            passwordField.input.field.forceActiveFocus()
        } else if (field === "code" || field === "recoveryCode") {
            page.showCodeStep()
            if (field === "code") page.codeField.field.forceActiveFocus()
            else page.recoveryField.input.field.forceActiveFocus()
        }
    }

    // The step's first field takes the keyboard focus; the code fields start empty.
    function stepShown() {
        if (loginForm.codeStep) page.showCodeStep()
        if (!loginForm.codeStep) {
            if (page.codeField) page.codeField.text = ""
            if (page.recoveryField) page.recoveryField.text = ""
            emailField.input.field.forceActiveFocus()
        } else if (loginForm.recoveryMode) {
            page.recoveryField.input.field.forceActiveFocus()
        } else {
            page.codeField.field.forceActiveFocus()
        }
    }

    Column {
        width: parent.width

        ColumnLayout {
            id: credentials
            spacing: 0
            width: parent.width
            visible: !loginForm.codeStep

            AuthTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                focus: true
                label: "Email"
                hint: "pl. kovacs.anna@example.com"
                email: true
                textInputAction: "next"
                prefixIcon: "mail_outline"
                autofillHints: ["email"]
                errorText: loginForm.emailError
            }
            AuthTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.topMargin: Theme.spacing.xl
                Layout.fillWidth: true
                label: "Jelszó"
                hint: "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                obscure: true
                textInputAction: "done"
                prefixIcon: "lock_outline"
                autofillHints: ["password"]
                errorText: loginForm.passwordError
                onSubmitted: loginForm.submit()
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: forgotLink.implicitHeight
                TextButton {
                    id: forgotLink
                    objectName: "forgotLink"
                    anchors.right: parent.right
                    text: "Elfelejtett jelszó?"
                    onClicked: loginForm.openForgotPassword()
                }
            }
            LoadingButton {
                id: submitButton
                objectName: "submitButton"
                Layout.topMargin: Theme.spacing.sm
                Layout.fillWidth: true
                label: "Bejelentkezés"
                loading: loginForm.busy
                onActivated: loginForm.submit()
            }
            Row {
                Layout.topMargin: Theme.spacing.xxl
                Layout.alignment: Qt.AlignHCenter
                Text {
                    text: "Még nincs fiókod?"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font: Theme.fonts.bodyMedium
                    color: Theme.palette.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextButton {
                    objectName: "registerLink"
                    text: "Regisztrálj"
                    onClicked: loginForm.openRegister()
                }
            }
        }

        // LoginCodeStep: made by showCodeStep() the first time the step is needed
        Loader {
            id: codeStep
            width: parent.width
            visible: loginForm.codeStep
        }
    }
}
