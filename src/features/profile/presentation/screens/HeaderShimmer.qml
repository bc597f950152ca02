// HeaderShimmer: a soft light band sweeping across the header card from the
// right edge to the left every 2800 ms: it sweeps for the first 55 % of the
// period and rests off the card for the rest. Clipped to the card's rounded
// shape; takes no input. Its clock runs only while `running`.
//
// The band is the horizontal gradient white 0 → 0.22 → 0 between 35 % and
// 65 % of a card-wide span shifted by SlideGradient. It is drawn once into a
// picture that only moves: per frame only positions and opacities change,
// nothing is rasterised again. Between the rounded ends the card is a plain
// rectangle, so there a rectangular clip is exact. Over each end the band is a
// row of one-pixel columns of the rounded end's own coverage (drawn once),
// each at the band's opacity at that column's centre. The pictures are shown
// unfiltered: the software renderer splits a filtered copy across worker
// threads, a wake-up that cost more than the column itself, in every frame.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Veltrin.Theme
import Veltrin.Profile

Item {
    id: shimmer
    property real radius: Theme.shape.lg
    property bool running: true
    // the eased sweep, 0 → 1
    property real t: 0
    readonly property alias animation: sweep
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))
    // where the gradient's span starts: one card width right at t = 0, left at t = 1
    readonly property real spanX: slide.x1
    readonly property real peak: Theme.fixed.shimmerPeak.a

    enabled: false

    SlideGradient {
        id: slide
        span: shimmer.width
        slidePercent: 1 - 2 * shimmer.t
    }

    // The band reaches over the left or right end: only then do the end
    // columns follow it (and only then are their levels worked out per frame).
    readonly property bool overLeft: spanX + 0.35 * width < r && spanX + 0.65 * width > 0
    readonly property bool overRight: spanX + 0.65 * width > width - r && spanX + 0.35 * width < width

    // The band's opacity relative to its peak at card column x (its centre).
    function strength(x) {
        if (shimmer.width <= 0) return 0
        const u = (x - shimmer.spanX) / shimmer.width
        return Math.max(0, 1 - Math.abs(u - 0.5) / 0.15)
    }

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

    // between the rounded ends
    Item {
        x: shimmer.r
        width: Math.max(0, shimmer.width - 2 * shimmer.r)
        height: shimmer.height
        clip: true

        Rectangle {
            objectName: "shimmerBand"
            x: shimmer.spanX + 0.35 * shimmer.width - parent.x
            width: 0.3 * shimmer.width
            height: shimmer.height
            visible: x < parent.width && x + width > 0
            layer.enabled: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Theme.fixed.shimmerClear }
                GradientStop { position: 0.5; color: Theme.fixed.shimmerPeak }
                GradientStop { position: 1.0; color: Theme.fixed.shimmerClear }
            }
        }
    }

    // The rounded ends' coverage at the band's peak, not shown themselves: the
    // columns below show them (each column's picture is drawn once).
    Item {
        id: leftEnd
        width: shimmer.r
        height: shimmer.height
        clip: true
        Shape {
            RoundedRectPath {
                width: 2 * shimmer.r + 2
                height: shimmer.height
                radius: shimmer.r
                fillColor: Theme.fixed.shimmerPeak
            }
        }
    }
    Item {
        id: rightEnd
        width: shimmer.r
        height: shimmer.height
        clip: true
        Shape {
            x: -(shimmer.r + 2)
            RoundedRectPath {
                width: 2 * shimmer.r + 2
                height: shimmer.height
                radius: shimmer.r
                fillColor: Theme.fixed.shimmerPeak
            }
        }
    }

    Repeater {
        model: Math.ceil(shimmer.r)
        Item {
            id: leftColumn
            required property int index
            readonly property real level: shimmer.overLeft ? shimmer.strength(index + 0.5) : 0
            x: index
            width: 1
            height: shimmer.height
            visible: level > 0
            opacity: level
            ShaderEffectSource {
                width: 1
                height: shimmer.height
                sourceItem: leftEnd
                hideSource: true
                // copied pixel for pixel: unfiltered
                smooth: false
                sourceRect: Qt.rect(leftColumn.index, 0, 1, shimmer.height)
            }
        }
    }
    Repeater {
        model: Math.ceil(shimmer.r)
        Item {
            id: rightColumn
            required property int index
            readonly property real at: shimmer.width - shimmer.r + index
            readonly property real level: shimmer.overRight ? shimmer.strength(at + 0.5) : 0
            x: at
            width: 1
            height: shimmer.height
            visible: level > 0
            opacity: level
            ShaderEffectSource {
                width: 1
                height: shimmer.height
                sourceItem: rightEnd
                hideSource: true
                // copied pixel for pixel: unfiltered
                smooth: false
                sourceRect: Qt.rect(rightColumn.index, 0, 1, shimmer.height)
            }
        }
    }
}
