// One header card (background, avatar, shimmer) at the header's sizes, drawn
// either the current way or the previous way (`reference`); the two clocks'
// eased values are set from outside, the clocks themselves are stopped.
import QtQuick
import QtQuick.Shapes
import Veltrin.Profile

Window {
    id: window
    property bool reference: false
    property real shimmerT: 0
    property real pulseT: 0
    width: 760
    height: 144
    visible: true
    color: "#F6F8FC"

    Item {
        id: card
        x: 20
        y: 20
        width: 720
        height: 104
        clip: true

        GradientCard {
            anchors.fill: parent
            visible: !window.reference
            radius: 16
            startColor: "#FF0E1424"
            endColor: "#FF1B2440"
        }
        Shape {
            anchors.fill: parent
            visible: window.reference
            ReferenceRoundedRectPath {
                width: card.width
                height: card.height
                radius: 16
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: card.width; y2: card.height
                    GradientStop { position: 0; color: "#FF0E1424" }
                    GradientStop { position: 1; color: "#FF1B2440" }
                }
            }
        }

        Loader {
            x: 20
            y: 20
            sourceComponent: window.reference ? referenceAvatar : currentAvatar
            onLoaded: {
                item.running = false
                item.t = Qt.binding(() => window.pulseT)
            }
        }
        Loader {
            anchors.fill: parent
            sourceComponent: window.reference ? referenceShimmer : currentShimmer
            onLoaded: {
                item.running = false
                item.t = Qt.binding(() => window.shimmerT)
            }
        }
    }

    Component { id: currentAvatar; AnimatedAvatar { initials: "NB" } }
    Component { id: referenceAvatar; ReferenceAvatar { initials: "NB" } }
    Component { id: currentShimmer; HeaderShimmer { radius: 16 } }
    Component { id: referenceShimmer; ReferenceShimmer { radius: 16 } }
}
