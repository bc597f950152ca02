// ProfileSection: a titled card of the profile page. Surface background, a
// 1 px border, 16 px corners; the head row (icon, title, optional trailing
// view) above a full-width line, then the rows, each stretched to the card.
//   title:    the card's heading
//   icon:     Material Icons ligature name of the heading icon (primary colour)
//   iconOutlined: take the icon from the outlined set
//   trailing: optional view at the end of the head row (e.g. an IconButton)
//   child objects: the rows below the head, in order (ProfileActionTile,
//                  ProfileTileDivider or any view)
import QtQuick
import Veltrin.Theme

Item {
    id: section
    property string title: ""
    property string icon: ""
    property bool iconOutlined: false
    property alias trailing: trailingSlot.data
    default property alias content: body.data
    readonly property real radius: 16

    implicitWidth: 360
    implicitHeight: head.height + (body.children.length > 0 ? 1 + body.height : 0)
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

    Rectangle {
        objectName: "sectionBackground"
        anchors.fill: parent
        radius: section.radius
        color: Theme.palette.surface
    }

    Item {
        id: head
        objectName: "sectionHead"
        width: parent.width
        height: headRow.height + 18 + 12

        Item {
            id: headRow
            x: 20
            y: 18
            width: Math.max(0, parent.width - 20 - 16)
            height: Math.max(headIcon.height, titleText.implicitHeight, trailingSlot.height)

            AppIcon {
                id: headIcon
                objectName: "sectionIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: section.icon
                outlined: section.iconOutlined
                size: 20
                color: Theme.palette.primary
            }
            Text {
                id: titleText
                objectName: "sectionTitle"
                anchors.left: headIcon.right
                anchors.leftMargin: 10
                anchors.right: trailingSlot.left
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                textFormat: Text.PlainText
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(17 * Theme.lineHeights.titleLarge / Theme.fonts.titleLarge.pixelSize)
                font.family: Theme.fonts.titleLarge.family
                font.weight: Theme.fonts.titleLarge.weight
                font.pixelSize: 17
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
        height: 1
        color: Theme.palette.border
    }

    Column {
        id: body
        objectName: "sectionBody"
        y: head.height + 1
        width: parent.width
        onChildrenChanged: section._layoutRows()
        Component.onCompleted: section._layoutRows()
    }

    // Above the rows, so a row's highlight never covers the border.
    Rectangle {
        objectName: "sectionBorder"
        anchors.fill: parent
        radius: section.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.palette.border
    }
}
