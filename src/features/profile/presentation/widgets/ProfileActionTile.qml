// ProfileActionTile: one row of a profile card: icon, title, optional
// subtitle, then the trailing view, or a chevron when the row is tappable.
//   icon:        Material Icons ligature name (20 px)
//   iconOutlined: take the icon from the outlined set
//   title, subtitle: texts; an empty subtitle is left out
//   trailing:    optional view at the end of the row (a switch, a drop-down)
//   tappable:    the row reacts to mouse, Space and Enter (emitting tapped()),
//                takes keyboard focus and shows its highlight
//   destructive: icon and title in the danger colour
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

FocusScope {
    id: tile
    property string icon: ""
    property bool iconOutlined: false
    property string title: ""
    property string subtitle: ""
    property alias trailing: trailingSlot.data
    property bool tappable: false
    property bool destructive: false
    signal tapped()
    readonly property bool hasTrailing: trailingSlot.children.length > 0
    readonly property alias pressed: button.pressed
    // set by ProfileSection for its last row: the highlight follows the card's corners
    property real inkBottomRadius: 0

    implicitWidth: Theme.sizes.cardWidth
    implicitHeight: Math.max(leadingIcon.height, texts.implicitHeight, end.height) + 2 * Theme.spacing.mdPlus

    // Under the row's content, so a trailing control keeps its own clicks.
    T.AbstractButton {
        id: button
        objectName: "tileButton"
        anchors.fill: parent
        focus: true
        enabled: tile.tappable
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        // a row without an action is read as its texts, not as a dead button
        Accessible.ignored: !tile.tappable
        Accessible.role: Accessible.Button
        Accessible.name: tile.title
        Accessible.description: tile.subtitle

        onClicked: tile.tapped()
        Keys.onReturnPressed: tile.tapped()
        Keys.onEnterPressed: tile.tapped()

        background: Item {
            // clipped at the top, so only the bottom corners take the card's radius
            Item {
                anchors.fill: parent
                clip: tile.inkBottomRadius > 0
                StateLayer {
                    objectName: "tileInk"
                    width: parent.width
                    y: -tile.inkBottomRadius
                    height: parent.height + tile.inkBottomRadius
                    radius: tile.inkBottomRadius
                    control: button
                    color: tile.destructive ? Theme.palette.danger : Theme.palette.textPrimary
                }
            }
            // drawn inside the row: a ring outside it would cross the card's border
            Item {
                anchors.fill: parent
                anchors.margins: Theme.components.focusIndicatorOffset + Theme.components.focusIndicatorWidth
                                 + Theme.spacing.xxs
                FocusRing {
                    shown: button.visualFocus
                    baseRadius: Theme.shape.sm
                }
            }
        }
    }

    Item {
        id: row
        x: Theme.spacing.xl
        y: Theme.spacing.mdPlus
        width: Math.max(0, tile.width - 2 * Theme.spacing.xl)
        height: Math.max(0, tile.height - 2 * Theme.spacing.mdPlus)

        AppIcon {
            id: leadingIcon
            objectName: "tileIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            outlined: tile.iconOutlined
            size: Theme.sizes.icon
            color: tile.destructive ? Theme.palette.danger : Theme.palette.textMuted
        }
        Column {
            id: texts
            anchors.left: leadingIcon.right
            anchors.leftMargin: Theme.spacing.mdPlus
            anchors.right: end.left
            anchors.rightMargin: end.width > 0 ? Theme.spacing.sm : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing.xxs
            Text {
                objectName: "tileTitle"
                width: parent.width
                text: tile.title
                textFormat: Text.PlainText
                // a tappable row's button carries its texts; a row with a switch or a menu reads them here
                Accessible.ignored: tile.tappable
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.family: Theme.fonts.bodyMedium.family
                font.pixelSize: Theme.fonts.bodyMedium.pixelSize
                font.weight: Font.DemiBold
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyMedium
                color: tile.destructive ? Theme.palette.danger : Theme.palette.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "tileSubtitle"
                width: parent.width
                visible: tile.subtitle !== ""
                text: tile.subtitle
                // user data (a name, an address) shows as typed, never as markup
                textFormat: Text.PlainText
                Accessible.ignored: tile.tappable
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.family: Theme.fonts.bodyMedium.family
                font.pixelSize: Theme.textSizes.sm
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(Theme.textSizes.sm * Theme.lineHeights.bodySmall / Theme.fonts.bodySmall.pixelSize)
                color: Theme.palette.textMuted
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: end
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: tile.hasTrailing ? trailingSlot.width : chevron.visible ? chevron.width : 0
            height: tile.hasTrailing ? trailingSlot.height : chevron.visible ? chevron.height : 0
            Item {
                id: trailingSlot
                objectName: "tileTrailing"
                width: childrenRect.width
                height: childrenRect.height
            }
            AppIcon {
                id: chevron
                objectName: "tileChevron"
                visible: tile.tappable && !tile.hasTrailing
                name: "chevron_right"
                color: Theme.palette.textMuted
            }
        }
    }
}
