// The sign-in page at /login. An account with two-factor authentication gets
// the code step in the same frame, in place of the address and password.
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

        ColumnLayout {
            id: codeColumn
            objectName: "codeStep"
            spacing: 0
            width: parent.width
            visible: loginForm.codeStep

            TwoFactorCodeField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                visible: !loginForm.recoveryMode
                errorText: loginForm.recoveryMode ? "" : loginForm.codeError
                onAccepted: loginForm.submit()
            }
            AuthTextField {
                id: recoveryField
                objectName: "recoveryField"
                Layout.fillWidth: true
                visible: loginForm.recoveryMode
                label: "Tartalék kód"
                prefixIcon: "vpn_key"
                textInputAction: "done"
                errorText: loginForm.recoveryMode ? loginForm.codeError : ""
                onSubmitted: loginForm.submit()
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: recoveryLink.implicitHeight
                TextButton {
                    id: recoveryLink
                    objectName: "recoveryLink"
                    anchors.right: parent.right
                    text: loginForm.recoveryMode ? "Hitelesítő kód használata" : "Tartalék kód használata"
                    enabled: !loginForm.busy
                    onClicked: loginForm.toggleRecoveryCode()
                }
            }
            LoadingButton {
                id: confirmButton
                objectName: "confirmButton"
                Layout.topMargin: Theme.spacing.sm
                Layout.fillWidth: true
                label: "Megerősítés"
                loading: loginForm.busy
                onActivated: loginForm.submit()
            }
            TextButton {
                objectName: "backLink"
                Layout.topMargin: Theme.spacing.lg
                Layout.alignment: Qt.AlignHCenter
                text: "Vissza"
                iconName: "arrow_back"
                enabled: !loginForm.busy
                onClicked: loginForm.back()
            }
        }
    }
}
