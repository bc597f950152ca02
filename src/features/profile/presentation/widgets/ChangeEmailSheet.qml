// The e-mail sheet ("Email cím módosítása"): the new address and the current
// password; the change takes effect only after the link in the mail is opened.
//   currentEmail: the address the sheet is opened with
import QtQuick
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
        currentEmail: sheet.currentEmail
        newEmail: emailField.text
        password: passwordField.text
        onSucceeded: sheet.finish(true)
        onCorrect: (field) => (field === "newEmail" ? emailField : passwordField).input.field.forceActiveFocus()
    }

    Text {
        objectName: "emailNotice"
        width: parent.width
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
    Item { width: 1; height: 16 }
    AuthTextField {
        id: emailField
        objectName: "newEmailField"
        width: parent.width
        focus: true
        label: "Új email cím"
        prefixIcon: "alternate_email"
        email: true
        textInputAction: "next"
        errorText: form.newEmailError
    }
    Item { width: 1; height: 16 }
    AuthTextField {
        id: passwordField
        objectName: "passwordField"
        width: parent.width
        label: "Jelenlegi jelszó"
        prefixIcon: "lock_outline"
        obscure: true
        textInputAction: "done"
        errorText: form.passwordError
        onSubmitted: form.submit()
    }
    Item { width: 1; height: 20 }
    LoadingButton {
        objectName: "submitButton"
        width: parent.width
        label: "Megerősítő küldése"
        loading: form.busy
        onActivated: form.submit()
    }
}
