// AuthShell: the frame of every signed-out page: brand mark, title, subtitle and
// the page's own content, at most 420 px wide, centred, scrolling when taller
// than the window (24 px free left and right, 40 top and bottom).
//   title, subtitle:  the heading and the text under it
//   default children: the content (give it width: parent.width)
//   snackbar:         the page's SnackbarHost
//   releaseFocus():   takes the keyboard focus off every field and button
//   leave():          called by the window when the page leaves the stack;
//                     emits leaving() (the page closes its form there)
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Auth

FocusScope {
    id: shell
    property string title: ""
    property string subtitle: ""
    default property alias content: contentSlot.data
    property alias snackbar: snackbarHost
    readonly property alias flickable: scroller

    signal leaving()

    function releaseFocus() { focusSink.forceActiveFocus() }
    function leave() { leaving() }

    // Keeps the focused control in view while tabbing through a long form.
    function reveal(item) {
        if (!item || !column.contains(column.mapFromItem(item, 0, 0))) return
        const top = item.mapToItem(frame, 0, 0).y
        const bottom = top + item.height
        const near = Theme.spacing.sm
        const margin = Theme.spacing.xxxxl
        if (top < scroller.contentY + near)
            scroller.contentY = Math.max(0, top - margin)
        else if (bottom > scroller.contentY + scroller.height - near)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + margin)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.background
    }

    Item {
        id: focusSink
        focus: false
        activeFocusOnTab: false
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: frame
            width: scroller.width
            height: Math.max(scroller.height, column.height + 2 * Theme.spacing.xxxxl)

            ColumnLayout {
                id: column
                width: Math.min(Theme.sizes.authMaxWidth, Math.max(0, frame.width - 2 * Theme.spacing.xxl))
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Theme.spacing.xxxxl, (frame.height - height) / 2)
                spacing: 0

                BrandMark {}
                Text {
                    Layout.topMargin: Theme.spacing.xxxl
                    Layout.fillWidth: true
                    text: shell.title
                    font: Theme.fonts.displaySmall
                    color: Theme.palette.textPrimary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.topMargin: Theme.spacing.sm
                    Layout.fillWidth: true
                    text: shell.subtitle
                    font: Theme.fonts.bodyLarge
                    color: Theme.palette.textMuted
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    id: contentSlot
                    Layout.topMargin: Theme.spacing.xxxl
                    Layout.fillWidth: true
                    implicitHeight: childrenRect.height
                }
            }
        }
    }

    Connections {
        target: shell.Window.window
        function onActiveFocusItemChanged() { shell.reveal(shell.Window.activeFocusItem) }
    }

    SnackbarHost {
        id: snackbarHost
        anchors.fill: parent
    }
}
