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

    implicitWidth: Theme.sizes.dialogMaxWidth
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.xxl
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * Theme.spacing.xxl
    clip: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    Column {
        id: column
        x: Theme.spacing.xxl
        y: Theme.spacing.xxl
        width: shell.width - 2 * Theme.spacing.xxl
        spacing: Theme.spacing.xl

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
            spacing: Theme.spacing.lg
        }
    }
}
