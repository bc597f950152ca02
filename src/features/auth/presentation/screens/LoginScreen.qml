// The sign-in page at /login. An account with two-factor authentication gets
// the code step in the same frame, in place of the address and password.
import QtQuick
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
    Component.onCompleted: {
        if (email === "") return
        emailField.text = email
        passwordField.input.field.forceActiveFocus()
    }

    LoginForm {
        id: loginForm
        email: emailField.text
        password: passwordField.text
        code: codeField.text
        recoveryCode: recoveryField.text
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
        onStepChanged: page.stepShown()
        onCorrect: (field) => page.focusField(field)
    }

    function focusField(field) {
        const fields = { email: emailField.input.field, password: passwordField.input.field,
                         code: codeField.field, recoveryCode: recoveryField.input.field }
        if (fields[field]) fields[field].forceActiveFocus()
    }

    // The step's first field takes the keyboard focus; the code fields start empty.
    function stepShown() {
        if (!loginForm.codeStep) {
            codeField.text = ""
            recoveryField.text = ""
            emailField.input.field.forceActiveFocus()
        } else if (loginForm.recoveryMode) {
            recoveryField.input.field.forceActiveFocus()
        } else {
            codeField.field.forceActiveFocus()
        }
    }

    Column {
        width: parent.width

        Column {
            id: credentials
            width: parent.width
            visible: !loginForm.codeStep

            AuthTextField {
                id: emailField
                objectName: "emailField"
                width: parent.width
                focus: true
                label: "Email"
                hint: "pl. kovacs.anna@example.com"
                email: true
                textInputAction: "next"
                prefixIcon: "mail_outline"
                autofillHints: ["email"]
                errorText: loginForm.emailError
            }
            Item { width: 1; height: 20 }
            AuthTextField {
                id: passwordField
                objectName: "passwordField"
                width: parent.width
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
                width: parent.width
                height: forgotLink.implicitHeight
                TextButton {
                    id: forgotLink
                    objectName: "forgotLink"
                    anchors.right: parent.right
                    text: "Elfelejtett jelszó?"
                    onClicked: loginForm.openForgotPassword()
                }
            }
            Item { width: 1; height: 8 }
            LoadingButton {
                id: submitButton
                objectName: "submitButton"
                width: parent.width
                label: "Bejelentkezés"
                loading: loginForm.busy
                onActivated: loginForm.submit()
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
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

        Column {
            id: codeColumn
            objectName: "codeStep"
            width: parent.width
            visible: loginForm.codeStep

            TwoFactorCodeField {
                id: codeField
                objectName: "codeField"
                width: parent.width
                visible: !loginForm.recoveryMode
                errorText: loginForm.recoveryMode ? "" : loginForm.codeError
                onAccepted: loginForm.submit()
            }
            AuthTextField {
                id: recoveryField
                objectName: "recoveryField"
                width: parent.width
                visible: loginForm.recoveryMode
                label: "Tartalék kód"
                prefixIcon: "vpn_key"
                textInputAction: "done"
                errorText: loginForm.recoveryMode ? loginForm.codeError : ""
                onSubmitted: loginForm.submit()
            }
            Item {
                width: parent.width
                height: recoveryLink.implicitHeight
                TextButton {
                    id: recoveryLink
                    objectName: "recoveryLink"
                    anchors.right: parent.right
                    text: loginForm.recoveryMode ? "Hitelesítő kód használata" : "Tartalék kód használata"
                    enabled: !loginForm.busy
                    onClicked: loginForm.toggleRecoveryCode()
                }
            }
            Item { width: 1; height: 8 }
            LoadingButton {
                id: confirmButton
                objectName: "confirmButton"
                width: parent.width
                label: "Megerősítés"
                loading: loginForm.busy
                onActivated: loginForm.submit()
            }
            Item { width: 1; height: 16 }
            TextButton {
                objectName: "backLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Vissza"
                iconName: "arrow_back"
                enabled: !loginForm.busy
                onClicked: loginForm.back()
            }
        }
    }
}
