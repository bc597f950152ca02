// AppBar: the MD3 small top app bar: 64 px high, title at the start,
// Theme.components.appBar* colours, no elevation tint.
//   title:   the bar's title (title-large type of the theme)
//   leading: slot before the title, e.g. a back IconButton
//   children: the actions at the end (IconButtons, TextButtons)
// IconButtons in either slot take the bar's foreground colour
// (Theme.components.appBarForeground) unless they set `color` themselves.
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.ToolBar {
    id: bar
    property string title: ""
    property alias leading: leadingRow.data
    default property alias actions: actionRow.data

    implicitWidth: 360
    implicitHeight: 64
    leftPadding: leadingRow.children.length > 0 ? Theme.spacing.xs : Theme.spacing.lg
    rightPadding: Theme.spacing.xs
    Accessible.role: Accessible.ToolBar
    Accessible.name: title

    background: Rectangle {
        color: Theme.components.appBarBackground
    }

    function _tint(row) {
        for (let i = 0; i < row.children.length; ++i) {
            const item = row.children[i]
            if (item._onAppBar !== undefined)
                item._onAppBar = true
        }
    }

    // made with the control, not deferred: its ids are used outside it

    contentItem: _content

    readonly property Item _content: Item {
        Row {
            id: leadingRow
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            onChildrenChanged: bar._tint(leadingRow)
        }
        Text {
            id: titleText
            objectName: "appBarTitle"
            anchors.left: leadingRow.children.length > 0 ? leadingRow.right : parent.left
            anchors.leftMargin: leadingRow.children.length > 0 ? Theme.spacing.md : 0
            anchors.right: actionRow.left
            anchors.rightMargin: Theme.spacing.sm
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font: Theme.fonts.titleLarge
            color: Theme.components.appBarForeground
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            onChildrenChanged: bar._tint(actionRow)
        }
    }
}
