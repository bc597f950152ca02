// SheetFrame: the modal bottom sheet of the account forms: the grab handle
// (40 x 4, border colour), the title, the error banner when an error text is
// held, then the form; 24 px at the sides, 16 above the handle, 24 plus the
// on-screen keyboard below. It may grow to the full window height; taller
// content scrolls. Escape, a click outside, a drag down or the close button
// beside the title ("Bezárás", for the desktop) dismisses it with no value
// (`finished(undefined)`); `finish(true)` closes it with true.
//   title, description (read with the title), errorText
//   children: the form, stretched to the sheet's width
import QtQuick
import Veltrin.Theme
import Veltrin.Profile

BottomSheet {
    id: frame
    property string title: ""
    property string errorText: ""
    default property alias formContent: formSlot.data

    handleWidth: 40
    handleColor: Theme.palette.border
    handleTop: 16
    topGap: 0
    topPadding: 16 + 4 + 20
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 24 + Math.max(0, InputMethod.visible ? InputMethod.keyboardRectangle.height : 0)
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

        Column {
            id: column
            width: scroller.width

            Text {
                id: titleText
                objectName: "sheetTitle"
                width: parent.width - closeButton.width - 8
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
            Item { width: 1; height: 20 }
            ErrorBanner {
                objectName: "errorBanner"
                width: parent.width
                visible: frame.errorText !== ""
                message: frame.errorText
            }
            Item { width: 1; height: 16; visible: frame.errorText !== "" }
            Column {
                id: formSlot
                objectName: "sheetForm"
                width: parent.width
            }
        }

        // after the form in the Tab order; beside the title on screen
        IconButton {
            id: closeButton
            objectName: "sheetCloseButton"
            x: scroller.width - width + 8
            y: titleText.y + (titleText.height - height) / 2
            iconName: "close"
            toolTip: "Bezárás"
            onClicked: frame.close()
        }
    }
}
