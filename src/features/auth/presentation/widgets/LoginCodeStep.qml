// LoginCodeStep: the sign-in page's second step for an account with two-factor
// authentication: the authenticator code (or a recovery code), the switch
// between the two, the confirm button and the way back.
//   form:          the page's LoginForm
//   codeField, recoveryField: the two fields
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth

ColumnLayout {
    id: step
    objectName: "codeStep"
    required property LoginForm form
    readonly property alias codeField: codeInput
    readonly property alias recoveryField: recoveryInput
    spacing: 0

    TwoFactorCodeField {
        id: codeInput
        objectName: "codeField"
        Layout.fillWidth: true
        visible: !step.form.recoveryMode
        errorText: step.form.recoveryMode ? "" : step.form.codeError
        onAccepted: step.form.submit()
    }
    AuthTextField {
        id: recoveryInput
        objectName: "recoveryField"
        Layout.fillWidth: true
        visible: step.form.recoveryMode
        label: "Tartalék kód"
        prefixIcon: "vpn_key"
        textInputAction: "done"
        errorText: step.form.recoveryMode ? step.form.codeError : ""
        onSubmitted: step.form.submit()
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: recoveryLink.implicitHeight
        TextButton {
            id: recoveryLink
            objectName: "recoveryLink"
            anchors.right: parent.right
            text: step.form.recoveryMode ? "Hitelesítő kód használata" : "Tartalék kód használata"
            enabled: !step.form.busy
            onClicked: step.form.toggleRecoveryCode()
        }
    }
    LoadingButton {
        objectName: "confirmButton"
        Layout.topMargin: Theme.spacing.sm
        Layout.fillWidth: true
        label: "Megerősítés"
        loading: step.form.busy
        onActivated: step.form.submit()
    }
    TextButton {
        objectName: "backLink"
        Layout.topMargin: Theme.spacing.lg
        Layout.alignment: Qt.AlignHCenter
        text: "Vissza"
        iconName: "arrow_back"
        enabled: !step.form.busy
        onClicked: step.form.back()
    }
}
