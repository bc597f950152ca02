// The header's drawing before it was moved onto pictures drawn once, kept
// unchanged (names aside) for header_frames to compare the two at the same
// clock values.
// HeaderShimmer: a soft light band sweeping across the header card from the
// right edge to the left every 2800 ms: it sweeps for the first 55 % of the
// period and rests off the card for the rest. Clipped to the card's rounded
// shape; takes no input. Its clock runs only while `running`.
import QtQuick
import QtQuick.Shapes

Shape {
    id: shimmer
    property real radius: 16
    property bool running: true
    // the eased sweep, 0 → 1
    property real t: 0
    readonly property alias animation: sweep

    enabled: false

    SequentialAnimation {
        id: sweep
        running: shimmer.running
        loops: Animation.Infinite
        NumberAnimation {
            target: shimmer
            property: "t"
            from: 0
            to: 1
            duration: 1540
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] // ease-in-out
        }
        PauseAnimation { duration: 1260 }
    }

    ReferenceRoundedRectPath {
        width: shimmer.width
        height: shimmer.height
        radius: shimmer.radius
        fillGradient: ReferenceSlideGradient {
            span: shimmer.width
            slidePercent: 1 - 2 * shimmer.t
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.35; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.22) }
            GradientStop { position: 0.65; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
}
