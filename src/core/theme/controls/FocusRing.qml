// FocusRing: the MD3 keyboard-focus indicator, a 3 px ring drawn 2 px outside
// its parent's shape. Shown only for keyboard focus (visualFocus), never for a
// mouse click.
//   shown:  when the ring is visible (bind to control.visualFocus)
//   baseRadius: corner radius of the shape it rings (the ring adds its offset)
//   inset: draw the ring on the shape's own edge instead of outside it, for
//          controls that stand right beside text (inline text buttons)
import QtQuick
import Veltrin.Theme

Rectangle {
    objectName: "focusRing"
    property bool shown: false
    property real baseRadius: 0
    property bool inset: false
    readonly property real offset: inset ? -thickness : Theme.components.focusIndicatorOffset
    readonly property real thickness: Theme.components.focusIndicatorWidth
    anchors.fill: parent
    anchors.margins: -(offset + thickness)
    radius: baseRadius > 0 ? baseRadius + offset + thickness : 0
    color: "transparent"
    border.width: thickness
    border.color: Theme.components.focusIndicatorColor
    visible: shown
}
