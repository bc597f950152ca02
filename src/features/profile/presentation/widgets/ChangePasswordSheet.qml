// The password sheet ("Jelszó módosítása"): current, new and repeated password.
import QtQuick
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
        width: parent.width
        focus: true
        label: "Jelenlegi jelszó"
        prefixIcon: "lock_outline"
        obscure: true
        textInputAction: "next"
        errorText: form.currentPasswordError
    }
    Item { width: 1; height: 16 }
    AuthTextField {
        id: newField
        objectName: "newPasswordField"
        width: parent.width
        label: "Új jelszó"
        prefixIcon: "lock_reset"
        obscure: true
        textInputAction: "next"
        errorText: form.newPasswordError
        strength: form.newPasswordStrength
        strengthLabel: form.newPasswordStrengthLabel
    }
    Item { width: 1; height: 16 }
    AuthTextField {
        id: confirmField
        objectName: "confirmationField"
        width: parent.width
        label: "Új jelszó megerősítése"
        prefixIcon: "lock_reset"
        obscure: true
        textInputAction: "done"
        errorText: form.confirmationError
        onSubmitted: form.submit()
    }
    Item { width: 1; height: 20 }
    LoadingButton {
        objectName: "submitButton"
        width: parent.width
        label: "Jelszó módosítása"
        loading: form.busy
        onActivated: form.submit()
    }
}
