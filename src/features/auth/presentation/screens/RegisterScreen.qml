// The registration page at /register.
import QtQuick
import Veltrin.Theme
import Veltrin.Auth

AuthShell {
    id: page
    objectName: "registerScreen"
    readonly property alias form: registerForm
    title: "Fiók létrehozása"
    subtitle: "Pár adat, és már kezdhetsz is."
    onLeaving: registerForm.close()

    RegisterForm {
        id: registerForm
        fullName: nameField.text
        email: emailField.text
        password: passwordField.text
        confirmation: confirmField.text
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
        onCorrect: (field) => {
            const fields = { fullName: nameField, email: emailField, password: passwordField,
                             confirmation: confirmField }
            if (fields[field]) fields[field].input.field.forceActiveFocus()
        }
    }

    Column {
        width: parent.width

        AuthTextField {
            id: nameField
            objectName: "nameField"
            width: parent.width
            focus: true
            label: "Teljes név"
            hint: "pl. Kovács Anna"
            textInputAction: "next"
            prefixIcon: "person_outline"
            autofillHints: ["name"]
            errorText: registerForm.fullNameError
        }
        Item { width: 1; height: 20 }
        AuthTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: "Email"
            hint: "pl. kovacs.anna@example.com"
            email: true
            textInputAction: "next"
            prefixIcon: "mail_outline"
            autofillHints: ["email"]
            errorText: registerForm.emailError
        }
        Item { width: 1; height: 20 }
        AuthTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            label: "Jelszó"
            hint: "Legalább 8 karakter"
            obscure: true
            textInputAction: "next"
            prefixIcon: "lock_outline"
            autofillHints: ["newPassword"]
            errorText: registerForm.passwordError
            strength: registerForm.passwordStrength
            strengthLabel: registerForm.passwordStrengthLabel
        }
        Item { width: 1; height: 20 }
        AuthTextField {
            id: confirmField
            objectName: "confirmField"
            width: parent.width
            label: "Jelszó megerősítése"
            hint: "Írd be újra"
            obscure: true
            textInputAction: "done"
            prefixIcon: "lock_outline"
            errorText: registerForm.confirmationError
            onSubmitted: registerForm.submit()
        }
        Item { width: 1; height: 24 }
        LoadingButton {
            objectName: "submitButton"
            width: parent.width
            label: "Regisztráció"
            loading: registerForm.busy
            onActivated: registerForm.submit()
        }
        Item { width: 1; height: 24 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                text: "Van már fiókod?"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font: Theme.fonts.bodyMedium
                color: Theme.palette.textMuted
                anchors.verticalCenter: parent.verticalCenter
            }
            TextButton {
                objectName: "loginLink"
                text: "Jelentkezz be"
                onClicked: registerForm.openLogin()
            }
        }
    }
}
