// The registration page at /register.
import QtQuick
import QtQuick.Layouts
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
        services: AuthServices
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

    ColumnLayout {
        spacing: 0
        width: parent.width

        AuthTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            focus: true
            label: "Teljes név"
            hint: "pl. Kovács Anna"
            textInputAction: "next"
            prefixIcon: "person_outline"
            autofillHints: ["name"]
            errorText: registerForm.fullNameError
        }
        AuthTextField {
            id: emailField
            objectName: "emailField"
            Layout.topMargin: Theme.spacing.xl
            Layout.fillWidth: true
            label: "Email"
            hint: "pl. kovacs.anna@example.com"
            email: true
            textInputAction: "next"
            prefixIcon: "mail_outline"
            autofillHints: ["email"]
            errorText: registerForm.emailError
        }
        AuthTextField {
            id: passwordField
            objectName: "passwordField"
            Layout.topMargin: Theme.spacing.xl
            Layout.fillWidth: true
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
        AuthTextField {
            id: confirmField
            objectName: "confirmField"
            Layout.topMargin: Theme.spacing.xl
            Layout.fillWidth: true
            label: "Jelszó megerősítése"
            hint: "Írd be újra"
            obscure: true
            textInputAction: "done"
            prefixIcon: "lock_outline"
            errorText: registerForm.confirmationError
            onSubmitted: registerForm.submit()
        }
        LoadingButton {
            objectName: "submitButton"
            Layout.topMargin: Theme.spacing.xxl
            Layout.fillWidth: true
            label: "Regisztráció"
            loading: registerForm.busy
            onActivated: registerForm.submit()
        }
        Row {
            Layout.topMargin: Theme.spacing.xxl
            Layout.alignment: Qt.AlignHCenter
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
