// The animation bench's reference: the app window's size with the profile
// header's two animations done the plainest way, at the header's place and
// sizes: a gradient moving across the whole 720×104 card (2800 ms period,
// sweeping for 1540 ms) and a 64 px circle with a glow behind it pulsing
// forward and back (2400 ms each way).
import QtQuick

Window {
    width: 1280
    height: 800
    visible: true
    title: "VeltrinCRM"
    color: "#F6F8FC"

    Rectangle {
        id: card
        x: 280
        y: 80
        width: 720
        height: 104
        radius: 16
        color: "#0E1424"
        clip: true

        Rectangle {
            id: sweep
            property real t
            width: card.width * 2
            height: card.height
            x: card.width * (1 - 2 * t) - card.width / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "#000E1424" }
                GradientStop { position: 0.35; color: "#000E1424" }
                GradientStop { position: 0.5; color: "#38FFFFFF" }
                GradientStop { position: 0.65; color: "#000E1424" }
                GradientStop { position: 1.0; color: "#000E1424" }
            }
            SequentialAnimation on t {
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1540; easing.type: Easing.InOutQuad }
                PauseAnimation { duration: 1260 }
            }
        }

        Item {
            id: pulse
            property real t
            x: 20
            y: 20
            width: 64
            height: 64
            scale: 1 + 0.05 * t
            SequentialAnimation on t {
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 2400; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0; duration: 2400; easing.type: Easing.InOutQuad }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 110
                height: 110
                radius: 55
                color: "#4F5BD5"
                opacity: 0.25 + 0.4 * pulse.t
                scale: 0.8 + 0.2 * pulse.t
            }
            Rectangle {
                anchors.fill: parent
                radius: 32
                color: "#4F5BD5"
            }
        }
    }
}
