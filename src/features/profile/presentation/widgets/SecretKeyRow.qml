// SecretKeyRow: the authenticator secret for manual entry: "Kézi kulcs: ",
// the key as selectable fixed-pitch text, and a copy button.
//   secret, monospaceFamily
//   groups: the key as shown (groups of four); the secret itself when not given
//   signal copy()
import QtQuick
import Veltrin.Theme

Item {
    id: row
    property string secret: ""
    property string groups: secret
    property string monospaceFamily: "monospace"
    signal copy()

    implicitHeight: Math.max(copyButton.implicitHeight, key.implicitHeight)

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: "Kézi kulcs: "
        textFormat: Text.PlainText
        // the key below is called by it
        Accessible.ignored: true
        color: "#FF5B6478"
        font.family: Theme.fonts.bodySmall.family
        font.pixelSize: 13
    }
    SelectableText {
        id: key
        objectName: "secretText"
        anchors.left: label.right
        anchors.right: copyButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: row.groups
        // breaks between groups, never inside one
        wrapMode: TextEdit.Wrap
        font.family: row.monospaceFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.palette.textPrimary
        Accessible.name: "Kézi kulcs"
        // read in groups of four, as people type it
        Accessible.description: row.groups
    }
    IconButton {
        id: copyButton
        objectName: "copySecretButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "content_copy"
        toolTip: "Másolás"
        onClicked: row.copy()
    }
}
