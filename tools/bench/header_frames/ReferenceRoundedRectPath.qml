// The header's drawing before it was moved onto pictures drawn once, kept
// unchanged (names aside) for header_frames to compare the two at the same
// clock values.
// RoundedRectPath: a ShapePath tracing a rounded rectangle of width × height
// with corner radius `radius`, without an outline (fill only).
import QtQuick
import QtQuick.Shapes

ShapePath {
    id: path
    property real width: 0
    property real height: 0
    property real radius: 0
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    strokeWidth: -1
    strokeColor: "transparent"
    startX: r
    startY: 0
    PathLine { x: path.width - path.r; y: 0 }
    PathArc { x: path.width; y: path.r; radiusX: path.r; radiusY: path.r }
    PathLine { x: path.width; y: path.height - path.r }
    PathArc { x: path.width - path.r; y: path.height; radiusX: path.r; radiusY: path.r }
    PathLine { x: path.r; y: path.height }
    PathArc { x: 0; y: path.height - path.r; radiusX: path.r; radiusY: path.r }
    PathLine { x: 0; y: path.r }
    PathArc { x: path.r; y: 0; radiusX: path.r; radiusY: path.r }
}
