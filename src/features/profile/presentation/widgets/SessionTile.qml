// SessionTile: one signed-in device: the platform icon, the device name (with
// the badge "ez az eszköz" on this device), the address and when it was last
// seen, and for other devices a sign-out button.
//   deviceName, icon, ipAddress, lastSeen, isCurrent
//   signal revoke(), signal tabbed(bool forward)
import QtQuick
import Veltrin.Theme

Item {
    id: tile
    property string deviceName: ""
    property string icon: "devices_other"
    property string ipAddress: ""
    property string lastSeen: ""
    property bool isCurrent: false
    readonly property alias revokeButton: revokeButton
    signal revoke()
    // Tab or Backtab on the sign-out button: the section picks the next stop.
    signal tabbed(bool forward)

    implicitHeight: Math.max(texts.implicitHeight, revokeButton.visible ? revokeButton.implicitHeight : 0) + 28
    Accessible.role: Accessible.ListItem
    Accessible.name: deviceName + (isCurrent ? ", ez az eszköz" : "")
    Accessible.description: ipAddress + " \u2022 " + lastSeen

    AppIcon {
        id: platformIcon
        objectName: "platformIcon"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        name: tile.icon
        // as the other cards' row icons, so the texts line up with theirs
        size: 20
        color: Theme.palette.textMuted
    }

    Column {
        id: texts
        anchors.left: platformIcon.right
        anchors.leftMargin: 14
        anchors.right: revokeButton.visible ? revokeButton.left : parent.right
        anchors.rightMargin: revokeButton.visible ? 4 : 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "deviceName"
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                text: tile.deviceName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                // the other cards' row titles: the same face, size and weight
                font.family: Theme.fonts.bodyMedium.family
                font.pixelSize: Theme.fonts.bodyMedium.pixelSize
                font.weight: Font.DemiBold
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyMedium
                color: Theme.palette.textPrimary
            }
            Rectangle {
                id: badge
                objectName: "currentBadge"
                visible: tile.isCurrent
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 4
                radius: 6
                color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.12)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "ez az eszköz"
                    textFormat: Text.PlainText
                    font.family: Theme.fonts.labelLarge.family
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: "#FF4F5BD5"
                }
            }
        }
        Text {
            objectName: "sessionDetails"
            width: parent.width
            text: tile.ipAddress + " \u2022 " + tile.lastSeen
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fonts.bodySmall.family
            // 12.5 px in the design; the text engine lays out whole pixel sizes
            // (a fractional point size measures as 13 px all the same)
            font.pixelSize: 13
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(13 * Theme.lineHeights.bodySmall / Theme.fonts.bodySmall.pixelSize)
            color: Theme.palette.textMuted
        }
    }

    IconButton {
        id: revokeButton
        objectName: "revokeButton"
        visible: !tile.isCurrent
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        iconSize: 20
        toolTip: "Kijelentkeztetés"
        color: "#FFE5484D"
        Accessible.name: "Kijelentkeztetés: " + tile.deviceName
        onClicked: tile.revoke()
        Keys.onTabPressed: tile.tabbed(true)
        Keys.onBacktabPressed: tile.tabbed(false)
    }
}
