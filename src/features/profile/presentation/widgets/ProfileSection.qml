// ProfileSection: a titled card of the profile page: the design system's
// SurfaceCard, outlined, with 16 px corners; the head row (icon, title, optional trailing
// view) above a full-width line, then the rows, each stretched to the card.
//   title:    the card's heading
//   icon:     Material Icons ligature name of the heading icon (primary colour)
//   iconOutlined: take the icon from the outlined set
//   trailing: optional view at the end of the head row (e.g. an IconButton)
//   child objects: the rows below the head, in order (ProfileActionTile,
//                  ProfileTileDivider or any view)
import QtQuick
import Veltrin.Theme

SurfaceCard {
    id: section
    property string title: ""
    property string icon: ""
    property bool iconOutlined: false
    property alias trailing: trailingSlot.data
    default property alias content: body.data
    radius: Theme.shape.lg
    outlined: true
    padding: 0

    implicitWidth: Theme.sizes.cardWidth
    implicitHeight: head.height + (body.children.length > 0 ? Theme.stroke.hairline + body.height : 0)
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    // Rows fill the card; the last one rounds its press highlight to the card's corners.
    function _layoutRows() {
        const rows = body.children
        for (let i = 0; i < rows.length; ++i) {
            rows[i].width = Qt.binding(() => body.width)
            if (rows[i].inkBottomRadius !== undefined)
                rows[i].inkBottomRadius = i === rows.length - 1 ? section.radius : 0
        }
    }

    Item {
        id: head
        objectName: "sectionHead"
        width: parent.width
        // inner margins 20 left, 18 top, 16 right, 12 bottom
        readonly property int marginTop: Theme.spacing.lg + Theme.spacing.xxs
        height: headRow.height + marginTop + Theme.spacing.md

        Item {
            id: headRow
            x: Theme.spacing.xl
            y: head.marginTop
            width: Math.max(0, parent.width - Theme.spacing.xl - Theme.spacing.lg)
            height: Math.max(headIcon.height, titleText.implicitHeight, trailingSlot.height)

            AppIcon {
                id: headIcon
                objectName: "sectionIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: section.icon
                outlined: section.iconOutlined
                size: Theme.sizes.icon
                color: Theme.palette.primary
            }
            Text {
                id: titleText
                objectName: "sectionTitle"
                anchors.left: headIcon.right
                anchors.leftMargin: Theme.spacing.smPlus
                anchors.right: trailingSlot.left
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                textFormat: Text.PlainText
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(Theme.textSizes.xl * Theme.lineHeights.titleLarge / Theme.fonts.titleLarge.pixelSize)
                font.family: Theme.fonts.titleLarge.family
                font.weight: Theme.fonts.titleLarge.weight
                font.pixelSize: Theme.textSizes.xl
                color: Theme.palette.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item {
                id: trailingSlot
                objectName: "sectionTrailing"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height
            }
        }
    }

    Rectangle {
        objectName: "sectionLine"
        // a card without rows ends at its head: no line over its bottom border
        visible: body.children.length > 0
        y: head.height
        width: parent.width
        height: Theme.stroke.hairline
        color: Theme.palette.border
    }

    Column {
        id: body
        objectName: "sectionBody"
        y: head.height + Theme.stroke.hairline
        width: parent.width
        onChildrenChanged: section._layoutRows()
        Component.onCompleted: section._layoutRows()
    }
}
