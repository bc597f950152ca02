// The sign-in page at /login.
import QtQuick
import Veltrin.Theme
import Veltrin.Controls
import Veltrin.Core
import Veltrin.App

AuthShell {
    id: page
    objectName: "loginScreen"
    readonly property alias form: loginForm
    title: "Üdv újra!"
    subtitle: "Jelentkezz be a fiókodba a folytatáshoz."
    onLeaving: loginForm.close()

    LoginForm {
        id: loginForm
        email: emailField.text
        password: passwordField.text
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
    }

    Column {
        width: parent.width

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
}
