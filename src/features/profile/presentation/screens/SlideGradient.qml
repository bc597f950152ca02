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
