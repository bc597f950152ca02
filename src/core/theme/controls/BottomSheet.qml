// BottomSheet: the MD3 modal bottom sheet: slides up from the bottom edge over
// a scrim, at most 640 px wide, its height following its content (scroll the
// content yourself if it may be long) or the full window height.
//   fullHeight:  take the whole height of the window
//   dismissible: a tap on the scrim, Escape or a drag down closes it with no value
//   finish(value): closes the sheet with a result
//   signal finished(var result): after it has closed; result is undefined when
//                 it was dismissed
//   children:    the sheet's content, inside 24 px side padding under the drag handle
//   handleWidth / handleColor / handleTop: size, colour and distance from the
//                top edge of the drag handle (32, on-surface-variant at 40 %, 22)
//   topGap:      space kept free above the sheet when it is as tall as it may be (72)
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Popup {
    id: sheet
    property bool fullHeight: false
    property bool dismissible: true
    property real maxWidth: 640
    property real reveal: 0
    property real dragOffset: 0
    property real handleWidth: 32
    property color handleColor: Qt.rgba(Theme.colors.onSurfaceVariant.r, Theme.colors.onSurfaceVariant.g,
                                        Theme.colors.onSurfaceVariant.b, 0.4)
    property real handleTop: 22
    property real topGap: 72
    property var _result: undefined
    readonly property real _available: parent ? parent.height : 0
    readonly property bool _edgeToEdge: fullHeight || height >= _available - 1

    signal finished(var result)

    function finish(value) {
        _result = value
        close()
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: dismissible ? (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside) : T.Popup.NoAutoClose
    width: Math.min(parent ? parent.width : maxWidth, maxWidth)
    height: fullHeight ? _available : Math.min(implicitHeight, Math.max(0, _available - topGap))
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: _available - height * reveal + dragOffset
    implicitHeight: contentHeight + topPadding + bottomPadding
    topPadding: 2 * Theme.spacing.xxl
    leftPadding: Theme.spacing.xxl
    rightPadding: Theme.spacing.xxl
    bottomPadding: Theme.spacing.xxl

    onAboutToShow: {
        _rememberFocus()
        _result = undefined
        dragOffset = 0
    }
    onClosed: {
        const result = _result
        _result = undefined
        dragOffset = 0
        _restoreFocus()
        finished(result)
    }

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

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    NumberAnimation {
        id: settle
        target: sheet
        property: "dragOffset"
        to: 0
        duration: 150
        easing.type: Easing.OutCubic
    }

    background: Rectangle {
        radius: sheet._edgeToEdge ? 0 : Theme.components.sheetRadius
        color: Theme.components.sheetBackground
        Elevation {
            level: 1
            radius: parent.radius
        }
        // square off the bottom corners
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "sheetHandle"
            y: sheet.handleTop
            width: sheet.handleWidth
            height: Theme.sizes.handleHeight
            radius: Theme.shape.xxs
            color: sheet.handleColor
        }
        DragHandler {
            enabled: sheet.dismissible
            target: null
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active) {
                    settle.stop()
                } else if (sheet.dragOffset > sheet.height * 0.25 || centroid.velocity.y > 700) {
                    sheet.close()
                } else {
                    settle.start()
                }
            }
        }
    }

    T.Overlay.modal: Rectangle {
        color: Theme.components.scrim
        opacity: sheet.reveal
    }
}
