// TwoFactorDisableDialog: switching two-factor authentication off with a
// current code. finished(true) when it was switched off, finished(false)
// after "Mégse", finished(undefined) when it was closed by a tap beside it.
import QtQuick
import Veltrin.Theme
import Veltrin.Auth
import Veltrin.Profile

ModalDialog {
    id: dialog
    objectName: "twoFactorDisableDialog"
    readonly property alias model: model
    property var _result: undefined
    property bool _answered: false
    signal finished(var result)

    dismissible: true
    // not drawn (the shell draws the heading): a screen reader announces the
    // dialog by it
    title: "2FA kikapcsolása"
    description: "A megerősítéshez írd be a hitelesítő appban látható kódot."
    header: null
    footer: null
    padding: 0
    topPadding: 0
    bottomPadding: 0
    margins: Theme.spacing.xl
    width: Math.min(Theme.sizes.dialogMaxWidth, parent ? parent.width - 2 * Theme.spacing.xl : Theme.sizes.dialogMaxWidth)

    TwoFactorDisableModel {
        id: model
        account: ProfileServices.account
        onFinished: (result) => { dialog._result = result; dialog._answered = true; dialog.close() }
        onRetry: codeField.field.forceActiveFocus()
    }
    // closed from outside (tap beside it, Escape): no value, and a late
    // answer is dropped
    onClosed: {
        if (!dialog._answered) model.dismiss()
        dialog.finished(dialog._result)
    }

    // made with the control, not deferred: its ids are used outside it

    contentItem: _content

    readonly property Item _content: DialogShell {
        title: "2FA kikapcsolása"

        Text {
            width: parent.width
            text: dialog.description
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font: Theme.fonts.bodySmall
            color: Theme.palette.textMuted
        }
        TwoFactorCodeField {
            id: codeField
            objectName: "disableCodeField"
            width: parent.width
            focus: true
            onAccepted: model.submit(codeField.text)
            onTextEdited: model.codeEdited()
        }
        ErrorText {
            objectName: "disableErrorText"
            tone: Theme.fixed.danger
            font: Qt.font({ family: Theme.fonts.bodySmall.family, pixelSize: Theme.textSizes.sm })
            visible: model.errorText !== ""
            width: parent.width
            message: model.errorText
        }
        LoadingButton {
            objectName: "disableButton"
            width: parent.width
            label: "Kikapcsolás"
            loading: model.busy
            onActivated: model.submit(codeField.text)
        }
        TextButton {
            objectName: "cancelDisableButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Mégse"
            enabled: !model.busy
            onClicked: model.cancel()
        }
    }
}
