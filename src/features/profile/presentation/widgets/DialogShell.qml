// DialogShell: the frame of every screen of the two-factor dialogs: at most
// 380 px wide, scrolling when the window is short, 24 px padding, the title
// in the theme's large title style, 20 px below it the content, stretched to
// the full width (laid out in a column, 16 px apart).
//   title, children (the content)
import QtQuick
import Veltrin.Theme

Flickable {
    id: shell
    property string title: ""
    default property alias content: body.data

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 48
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    Column {
        id: column
        x: 24
        y: 24
        width: shell.width - 48
        spacing: 20

        Text {
            objectName: "dialogTitle"
            width: parent.width
            text: shell.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.fonts.titleLarge
            color: Theme.palette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Column {
            id: body
            width: parent.width
            spacing: 16
        }
    }
}
