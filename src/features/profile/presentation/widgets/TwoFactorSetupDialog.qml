// TwoFactorSetupDialog: switching two-factor authentication on. Asks the
// backend for a new secret when it opens, shows it as a QR code and as text,
// takes the first code of the authenticator app and then shows the recovery
// codes. Not dismissible from outside; its own buttons close it:
// finished(true) after "Elmentettem, kész", finished(false) after "Mégse" or
// "Bezárás" (the set-up could not start).
//   snackHost: the SnackbarHost the copy confirmations go to
import QtQuick
import Veltrin.Theme
import Veltrin.Auth
import Veltrin.Profile

ModalDialog {
    id: dialog
    objectName: "twoFactorSetupDialog"
    property Item snackHost: null
    readonly property alias model: model
    property var _result: undefined
    signal finished(var result)

    dismissible: false
    // not drawn (the screens draw their own headings): a screen reader
    // announces the dialog by it
    title: model.stage === TwoFactorSetupModel.RecoveryCodes ? "Tartalék kódok" : "Kétlépcsős hitelesítés"
    description: model.stage === TwoFactorSetupModel.RecoveryCodes ? codes.intro
                 : model.stage === TwoFactorSetupModel.Ready ? instruction.text : ""
    header: null
    footer: null
    padding: 0
    topPadding: 0
    bottomPadding: 0
    margins: Theme.spacing.xl
    width: Math.min(Theme.sizes.dialogMaxWidth, parent ? parent.width - 2 * Theme.spacing.xl : Theme.sizes.dialogMaxWidth)

    TwoFactorSetupModel {
        id: model
        account: ProfileServices.account
        onFinished: (result) => { dialog._result = result; dialog.close() }
        onSnack: (message) => { if (dialog.snackHost) dialog.snackHost.enqueueMessage(message) }
        onRetry: codeField.field.forceActiveFocus()
    }
    Component.onCompleted: model.start()
    onClosed: dialog.finished(dialog._result)

    // made with the control, not deferred: its ids are used outside it

    contentItem: _content

    readonly property Item _content: Item {
        implicitWidth: Theme.sizes.dialogMaxWidth
        implicitHeight: model.stage === TwoFactorSetupModel.RecoveryCodes ? codes.implicitHeight : setup.implicitHeight

        DialogShell {
            id: setup
            objectName: "setupShell"
            anchors.fill: parent
            visible: model.stage !== TwoFactorSetupModel.RecoveryCodes
            title: "Kétlépcsős hitelesítés"

            Item {
                visible: model.stage === TwoFactorSetupModel.Loading
                width: parent.width
                height: Theme.sizes.spinnerLg + 2 * Theme.spacing.mdPlus
                ProgressRing {
                    objectName: "setupProgress"
                    anchors.centerIn: parent
                    width: Theme.sizes.spinnerLg
                    height: Theme.sizes.spinnerLg
                    running: parent.visible
                }
            }

            // the set-up could not start: why, and a way out
            ErrorText {
                objectName: "setupFailedText"
                tone: Theme.fixed.danger
                font: Qt.font({ family: Theme.fonts.bodySmall.family, pixelSize: Theme.textSizes.sm })
                visible: model.stage === TwoFactorSetupModel.Failed
                width: parent.width
                message: model.errorText !== "" ? model.errorText : "Ismeretlen hiba."
            }
            TextButton {
                objectName: "closeFailedButton"
                visible: model.stage === TwoFactorSetupModel.Failed
                anchors.right: parent.right
                text: "Bezárás"
                onClicked: model.leaveFailed()
            }

            Text {
                id: instruction
                visible: model.stage === TwoFactorSetupModel.Ready
                width: parent.width
                text: "Olvasd be a QR-kódot a hitelesítő appoddal (pl. Google Authenticator), majd írd be a megjelenő 6 jegyű kódot."
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.Wrap
                font: Theme.fonts.bodySmall
                color: Theme.palette.textMuted
            }
            // white in both themes, so that a camera can read it
            Rectangle {
                objectName: "qrTile"
                visible: model.stage === TwoFactorSetupModel.Ready
                anchors.horizontalCenter: parent.horizontalCenter
                width: qr.width + 2 * Theme.spacing.md
                height: qr.height + 2 * Theme.spacing.md
                radius: Theme.shape.md
                color: Theme.fixed.qrTile
                border.width: Theme.stroke.hairline
                border.color: Theme.palette.border
                QrCodeView {
                    id: qr
                    objectName: "qrCode"
                    x: Theme.spacing.md
                    y: Theme.spacing.md
                    width: Theme.sizes.qrCode
                    height: Theme.sizes.qrCode
                    text: model.otpauthUri
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "QR-kód a hitelesítő apphoz"
                }
            }
            SecretKeyRow {
                visible: model.stage === TwoFactorSetupModel.Ready
                width: parent.width
                secret: model.secret
                groups: model.secretGroups
                monospaceFamily: model.monospaceFamily
                onCopy: model.copySecret()
            }
            TwoFactorCodeField {
                id: codeField
                objectName: "setupCodeField"
                visible: model.stage === TwoFactorSetupModel.Ready
                width: parent.width
                focus: visible
                onAccepted: model.verify(codeField.text)
                onTextEdited: model.codeEdited()
            }
            ErrorText {
                objectName: "setupErrorText"
                tone: Theme.fixed.danger
                font: Qt.font({ family: Theme.fonts.bodySmall.family, pixelSize: Theme.textSizes.sm })
                visible: model.stage === TwoFactorSetupModel.Ready && model.errorText !== ""
                width: parent.width
                message: model.errorText
            }
            LoadingButton {
                objectName: "enableButton"
                visible: model.stage === TwoFactorSetupModel.Ready
                width: parent.width
                label: "Bekapcsolás"
                loading: model.verifying
                onActivated: model.verify(codeField.text)
            }
            TextButton {
                objectName: "cancelSetupButton"
                visible: model.stage === TwoFactorSetupModel.Ready
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Mégse"
                enabled: !model.verifying
                onClicked: model.cancel()
            }
        }

        RecoveryCodesView {
            id: codes
            objectName: "recoveryCodesView"
            anchors.fill: parent
            visible: model.stage === TwoFactorSetupModel.RecoveryCodes
            codes: model.recoveryCodes
            monospaceFamily: model.monospaceFamily
            onCopyAll: model.copyRecoveryCodes()
            onDone: model.done()
            onSnack: (message) => { if (dialog.snackHost) dialog.snackHost.enqueueMessage(message) }
        }
    }
}
