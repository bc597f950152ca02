// The password sheet ("Jelszó módosítása"): current, new and repeated password.
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth
import Veltrin.Profile

SheetFrame {
    id: sheet
    objectName: "changePasswordSheet"
    readonly property alias form: form
    title: "Jelszó módosítása"
    errorText: form.errorText
    onClosed: form.close()

    ChangePasswordForm {
        id: form
        account: ProfileServices.account
        currentPassword: currentField.text
        newPassword: newField.text
        confirmation: confirmField.text
        onSucceeded: sheet.finish(true)
        onCorrect: (field) => {
            const fields = { currentPassword: currentField, newPassword: newField, confirmation: confirmField }
            if (fields[field]) fields[field].input.field.forceActiveFocus()
        }
    }

    AuthTextField {
        id: currentField
        objectName: "currentPasswordField"
        Layout.fillWidth: true
        focus: true
        label: "Jelenlegi jelszó"
        prefixIcon: "lock_outline"
        obscure: true
        textInputAction: "next"
        errorText: form.currentPasswordError
    }
    AuthTextField {
        id: newField
        objectName: "newPasswordField"
        Layout.topMargin: Theme.spacing.lg
        Layout.fillWidth: true
        label: "Új jelszó"
        prefixIcon: "lock_reset"
        obscure: true
        textInputAction: "next"
        errorText: form.newPasswordError
        strength: form.newPasswordStrength
        strengthLabel: form.newPasswordStrengthLabel
    }
    AuthTextField {
        id: confirmField
        objectName: "confirmationField"
        Layout.topMargin: Theme.spacing.lg
        Layout.fillWidth: true
        label: "Új jelszó megerősítése"
        prefixIcon: "lock_reset"
        obscure: true
        textInputAction: "done"
        errorText: form.confirmationError
        onSubmitted: form.submit()
    }
    LoadingButton {
        objectName: "submitButton"
        Layout.topMargin: Theme.spacing.xl
        Layout.fillWidth: true
        label: "Jelszó módosítása"
        loading: form.busy
        onActivated: form.submit()
    }
}
