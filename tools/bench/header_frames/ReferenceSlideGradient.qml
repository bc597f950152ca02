// The header's drawing before it was moved onto pictures drawn once, kept
// unchanged (names aside) for header_frames to compare the two at the same
// clock values.
// SlideGradient: a horizontal linear gradient over a span of `span` pixels,
// shifted to the right by slidePercent × span (to the left when negative) and
// not at all vertically. The colours beyond its ends continue.
import QtQuick
import QtQuick.Shapes

LinearGradient {
    property real slidePercent: 0
    property real span: 0
    x1: span * slidePercent
    x2: span * (1 + slidePercent)
    y1: 0
    y2: 0
}
