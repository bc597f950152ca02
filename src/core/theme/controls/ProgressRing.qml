// ProgressRing: the MD3 circular progress indicator, indeterminate by default.
//   strokeWidth: ring thickness (4 by default)
//   color:       arc colour, the scheme's primary unless set
//   running:     animates while true and visible
//   indeterminate / value: set indeterminate false to show `value` (0..1)
// Size it with width/height (48 x 48 by default); e.g. the auth buttons use a
// white 22 x 22 ring with stroke 2.4.
import QtQuick
import QtQuick.Shapes
import Veltrin.Theme

Item {
    id: ring
    property real strokeWidth: Theme.components.progressStrokeWidth
    property color color: Theme.components.progressColor
    property bool running: true
    property bool indeterminate: true
    property real value: 0

    // indeterminate phase: the arc grows, then its tail catches up; each cycle
    // starts 260 degrees further on
    property real _grow: 0
    property real _shrink: 0
    property int _cycle: 0
    readonly property real _start: indeterminate ? (_cycle * 260 + 260 * _shrink) % 360 : -90
    readonly property real _sweep: indeterminate ? 10 + 260 * _grow - 260 * _shrink
                                                 : 360 * Math.max(0, Math.min(1, value))

    implicitWidth: 48
    implicitHeight: 48
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Betöltés"

    Shape {
        id: shape
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1568
            loops: Animation.Infinite
            running: ring.indeterminate && ring.running && ring.visible
        }

        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: Math.max(0, (Math.min(shape.width, shape.height) - ring.strokeWidth) / 2)
                radiusY: radiusX
                startAngle: ring._start
                sweepAngle: ring._sweep
            }
        }
    }

    function _nextCycle() {
        ring._cycle = (ring._cycle + 1) % 18
        ring._grow = 0
        ring._shrink = 0
    }

    SequentialAnimation {
        running: ring.indeterminate && ring.running && ring.visible
        loops: Animation.Infinite
        NumberAnimation { target: ring; property: "_grow"; from: 0; to: 1; duration: 666; easing.type: Easing.InOutCubic }
        NumberAnimation { target: ring; property: "_shrink"; from: 0; to: 1; duration: 666; easing.type: Easing.InOutCubic }
        ScriptAction { script: ring._nextCycle() }
    }
}
