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

    implicitHeight: Math.max(texts.implicitHeight, revokeButton.visible ? revokeButton.implicitHeight : 0)
                    + 2 * Theme.spacing.mdPlus
    Accessible.role: Accessible.ListItem
    Accessible.name: deviceName + (isCurrent ? ", ez az eszköz" : "")
    Accessible.description: ipAddress + " \u2022 " + lastSeen

    AppIcon {
        id: platformIcon
        objectName: "platformIcon"
        x: Theme.spacing.xl
        anchors.verticalCenter: parent.verticalCenter
        name: tile.icon
        // as the other cards' row icons, so the texts line up with theirs
        size: Theme.sizes.icon
        color: Theme.palette.textMuted
    }

    Column {
        id: texts
        anchors.left: platformIcon.right
        anchors.leftMargin: Theme.spacing.mdPlus
        anchors.right: revokeButton.visible ? revokeButton.left : parent.right
        anchors.rightMargin: revokeButton.visible ? Theme.spacing.xs : Theme.spacing.xl
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.xxs

        Row {
            width: parent.width
            spacing: Theme.spacing.sm
            Text {
                objectName: "deviceName"
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + Theme.spacing.sm : 0))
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
                width: badgeText.implicitWidth + 2 * Theme.spacing.sm
                height: badgeText.implicitHeight + 2 * Theme.spacing.xxs
                radius: Theme.shape.xs
                color: Theme.fixed.brandBadgeFill
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "ez az eszköz"
                    textFormat: Text.PlainText
                    font.family: Theme.fonts.labelLarge.family
                    font.pixelSize: Theme.textSizes.xxs
                    font.weight: Font.DemiBold
                    color: Theme.fixed.brand
                }
            }
        }
        FineText {
            objectName: "sessionDetails"
            width: parent.width
            text: tile.ipAddress + " \u2022 " + tile.lastSeen
            family: Theme.fonts.bodySmall.family
            pixelSize: Theme.textSizes.xsPlus
            // the body-small role's line height, scaled to this size
            lineHeight: Math.round(Theme.textSizes.xsPlus * Theme.lineHeights.bodySmall / Theme.fonts.bodySmall.pixelSize)
            color: Theme.palette.textMuted
        }
    }

    IconButton {
        id: revokeButton
        objectName: "revokeButton"
        visible: !tile.isCurrent
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        iconSize: Theme.sizes.icon
        toolTip: "Kijelentkeztetés"
        color: Theme.fixed.danger
        Accessible.name: "Kijelentkeztetés: " + tile.deviceName
        onClicked: tile.revoke()
        Keys.onTabPressed: tile.tabbed(true)
        Keys.onBacktabPressed: tile.tabbed(false)
    }
}
