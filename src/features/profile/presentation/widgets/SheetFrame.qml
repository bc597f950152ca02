// SheetFrame: the modal bottom sheet of the account forms: the grab handle
// (40 x 4, border colour), the title, the error banner when an error text is
// held, then the form; 24 px at the sides, 16 above the handle, 24 plus the
// on-screen keyboard below. It may grow to the full window height; taller
// content scrolls. Escape, a click outside, a drag down or the close button
// beside the title ("Bezárás", for the desktop) dismisses it with no value
// (`finished(undefined)`); `finish(true)` closes it with true.
//   title, description (read with the title), errorText
//   children: the form's rows (Layout.fillWidth, Layout.topMargin for the gaps)
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme

BottomSheet {
    id: frame
    property string title: ""
    property string errorText: ""
    default property alias formContent: formSlot.data

    handleWidth: Theme.sizes.handleWidth
    handleColor: Theme.palette.border
    handleTop: Theme.spacing.lg
    topGap: 0
    topPadding: Theme.spacing.lg + Theme.sizes.handleHeight + Theme.spacing.xl // above the handle, the handle, below it
    leftPadding: Theme.spacing.xxl
    rightPadding: Theme.spacing.xxl
    bottomPadding: Theme.spacing.xxl + Math.max(0, InputMethod.visible ? InputMethod.keyboardRectangle.height : 0)
    contentHeight: column.implicitHeight
    // the sheet's explanatory text, announced with its title
    property string description: ""
    // read out as a dialog called by its title
    Accessible.role: Accessible.Dialog
    Accessible.name: frame.title
    Accessible.description: frame.description

    // made with the control, not deferred: its ids are used outside it
    contentItem: _content
    readonly property Item _content: Flickable {
        id: scroller
        objectName: "sheetScroller"
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            spacing: 0
            width: scroller.width

            Text {
                id: titleText
                objectName: "sheetTitle"
                Layout.fillWidth: true
                // room for the close button beside it
                Layout.rightMargin: closeButton.width + Theme.spacing.sm
                text: frame.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.fonts.titleLarge
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.titleLarge
                color: Theme.palette.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ErrorText {
                objectName: "errorBanner"
                Layout.topMargin: Theme.spacing.xl
                Layout.fillWidth: true
                visible: frame.errorText !== ""
                message: frame.errorText
                boxed: true
                tone: Theme.fixed.danger
                font: Theme.fonts.bodyMedium
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyMedium
            }
            // the form's own rows take Layout.topMargin from the spacing scale
            ColumnLayout {
                id: formSlot
                objectName: "sheetForm"
                Layout.topMargin: frame.errorText !== "" ? Theme.spacing.lg : Theme.spacing.xl
                Layout.fillWidth: true
                spacing: 0
            }
        }

        // after the form in the Tab order; beside the title on screen
        IconButton {
            id: closeButton
            objectName: "sheetCloseButton"
            x: scroller.width - width + Theme.spacing.sm
            y: titleText.y + (titleText.height - height) / 2
            iconName: "close"
            toolTip: "Bezárás"
            onClicked: frame.close()
        }
    }
}
