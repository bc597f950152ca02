// The name sheet ("Név módosítása"): one field with the current name.
//   currentName: the name the sheet starts with (may be empty)
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth
import Veltrin.Profile

SheetFrame {
    id: sheet
    objectName: "editNameSheet"
    property string currentName: ""
    readonly property alias form: form
    title: "Név módosítása"
    errorText: form.errorText
    onClosed: form.close()

    EditNameForm {
        id: form
        account: ProfileServices.account
        name: nameField.text
        onSucceeded: sheet.finish(true)
        onCorrect: nameField.input.field.forceActiveFocus()
    }

    AuthTextField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        focus: true
        label: "Teljes név"
        prefixIcon: "badge"
        textInputAction: "done"
        errorText: form.nameError
        onSubmitted: form.submit()
        Component.onCompleted: text = sheet.currentName
    }
    LoadingButton {
        objectName: "submitButton"
        Layout.topMargin: Theme.spacing.xl
        Layout.fillWidth: true
        label: "Mentés"
        loading: form.busy
        onActivated: form.submit()
    }
}
