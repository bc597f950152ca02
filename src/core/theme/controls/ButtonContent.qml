// ButtonContent: the icon-and-label row inside the buttons of this module,
// centred in the space the button gives it.
//   text, iconName (Material Icons ligature, optional), color, font
import QtQuick
import Veltrin.Theme

Item {
    id: content
    property string text: ""
    property string iconName: ""
    property color color: "black"
    property font font
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.sm

        AppIcon {
            visible: content.iconName !== ""
            name: content.iconName
            size: Theme.sizes.iconSm
            color: content.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: content.text
            font: content.font
            color: content.color
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
}
