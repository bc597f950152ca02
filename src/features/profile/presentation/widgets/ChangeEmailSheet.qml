// The e-mail sheet ("Email cím módosítása"): the new address and the current
// password; the change takes effect only after the link in the mail is opened.
//   currentEmail: the address the sheet is opened with
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth
import Veltrin.Profile

SheetFrame {
    id: sheet
    objectName: "changeEmailSheet"
    property string currentEmail: ""
    readonly property alias form: form
    title: "Email cím módosítása"
    description: "Megerősítő linket küldünk az új címre. A változás csak a megerősítés után lép életbe."
    errorText: form.errorText
    onClosed: form.close()

    ChangeEmailForm {
        id: form
        account: ProfileServices.account
        currentEmail: sheet.currentEmail
        newEmail: emailField.text
        password: passwordField.text
        onSucceeded: sheet.finish(true)
        onCorrect: (field) => (field === "newEmail" ? emailField : passwordField).input.field.forceActiveFocus()
    }

    Text {
        objectName: "emailNotice"
        Layout.fillWidth: true
        text: sheet.description
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font: Theme.fonts.bodySmall
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lineHeights.bodySmall
        color: Theme.palette.textMuted
    }
    AuthTextField {
        id: emailField
        objectName: "newEmailField"
        Layout.topMargin: Theme.spacing.lg
        Layout.fillWidth: true
        focus: true
        label: "Új email cím"
        prefixIcon: "alternate_email"
        email: true
        textInputAction: "next"
        errorText: form.newEmailError
    }
    AuthTextField {
        id: passwordField
        objectName: "passwordField"
        Layout.topMargin: Theme.spacing.lg
        Layout.fillWidth: true
        label: "Jelenlegi jelszó"
        prefixIcon: "lock_outline"
        obscure: true
        textInputAction: "done"
        errorText: form.passwordError
        onSubmitted: form.submit()
    }
    LoadingButton {
        objectName: "submitButton"
        Layout.topMargin: Theme.spacing.xl
        Layout.fillWidth: true
        label: "Megerősítő küldése"
        loading: form.busy
        onActivated: form.submit()
    }
}
