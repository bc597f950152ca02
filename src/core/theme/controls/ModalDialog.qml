// ModalDialog: the MD3 basic dialog, centred over the window with a scrim.
//   title:       headline of the dialog (title-large type of the theme)
//   description: the dialog's explanatory text, announced with its title
//   dismissible: true lets Escape and a tap outside close it; false keeps it
//                open until the code closes it (e.g. while a request runs)
//   actions:     slot for the buttons at the bottom right (TextButtons, ...)
//   children:    the body, laid out inside 24 px padding under the title
//   open(), close(); signals opened(), closed() (from the popup)
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Dialog {
    id: dialog
    property bool dismissible: true
    property alias actions: actionRow.data
    property string description: ""
    // A popup is read out through its item, which the template keeps to itself:
    // the content's parent.
    Binding {
        target: dialog.contentItem && dialog.contentItem.parent ? dialog.contentItem.parent.Accessible : null
        property: "description"
        value: dialog.description
        when: dialog.description !== ""
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: dismissible ? (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside) : T.Popup.NoAutoClose
    x: Math.round((parent ? parent.width - width : 0) / 2)
    y: Math.round((parent ? parent.height - height : 0) / 2)
    width: Math.max(280, Math.min(560, implicitWidth, parent ? parent.width - 48 : 560))
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: Theme.spacing.xxl
    topPadding: title !== "" ? Theme.spacing.lg : Theme.spacing.xxl
    bottomPadding: 0
    margins: Theme.spacing.xxl
    font: Theme.fonts.bodyMedium

    // give the keyboard focus back to where it was before opening
    property Item _returnFocusTo: null
    property int _returnFocusReason: Qt.OtherFocusReason
    function _rememberFocus() {
        const item = parent && parent.Window ? parent.Window.activeFocusItem : null
        _returnFocusTo = item
        _returnFocusReason = _focusReasonOf(item)
    }
    function _focusReasonOf(item) {
        const control = item as T.Control
        if (control) return control.focusReason
        const field = item as T.TextField
        if (field) return field.focusReason
        const area = item as T.TextArea
        return area ? area.focusReason : Qt.OtherFocusReason
    }
    function _restoreFocus() {
        const item = _returnFocusTo
        _returnFocusTo = null
        if (item && item.visible && item.enabled)
            item.forceActiveFocus(_returnFocusReason)
    }

    onAboutToShow: _rememberFocus()
    onClosed: _restoreFocus()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    header: Text {
        visible: dialog.title !== ""
        text: dialog.title
        font: Theme.fonts.titleLarge
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
        leftPadding: Theme.spacing.xxl
        rightPadding: Theme.spacing.xxl
        topPadding: Theme.spacing.xxl
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    footer: Item {
        implicitWidth: actionRow.implicitWidth + 2 * Theme.spacing.xxl
        implicitHeight: actionRow.children.length > 0 ? actionRow.implicitHeight + Theme.spacing.xxl + Theme.spacing.xl
                                                      : Theme.spacing.xxl
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.xxl
            anchors.top: parent.top
            anchors.topMargin: Theme.spacing.xxl
            spacing: Theme.spacing.sm
        }
    }

    background: Rectangle {
        radius: Theme.components.dialogRadius
        color: Theme.components.dialogBackground
        Elevation {
            level: 3
            radius: parent.radius
        }
    }

    T.Overlay.modal: Rectangle {
        color: Theme.components.scrim
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
