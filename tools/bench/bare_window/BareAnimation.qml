// The animation bench's reference: the app window's size with one pulsing
// circle and one gradient band sweeping across a card, the two kinds of
// animation the profile header runs, at the header's sizes and periods.
import QtQuick

Window {
    width: 1280
    height: 800
    visible: true
    title: "VeltrinCRM"
    color: "#FFFFFF"

    Rectangle {
        id: card
        x: 24
        y: 88
        width: 720
        height: 104
        radius: 24
        clip: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#1B2A6B" }
            GradientStop { position: 1; color: "#2E4BA8" }
        }

        Rectangle {
            id: band
            width: card.width * 0.4
            height: card.height
            opacity: 0.18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#00FFFFFF" }
                GradientStop { position: 0.5; color: "#FFFFFFFF" }
                GradientStop { position: 1; color: "#00FFFFFF" }
            }
            SequentialAnimation on x {
                loops: Animation.Infinite
                NumberAnimation { from: -band.width; to: card.width; duration: 1540; easing.type: Easing.InOutSine }
                PauseAnimation { duration: 1260 }
            }
        }

        Rectangle {
            id: circle
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 64
            radius: 32
            color: "#7FA2FF"
            SequentialAnimation on scale {
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 1.06; duration: 1200; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1.06; to: 1; duration: 1200; easing.type: Easing.InOutSine }
            }
        }
    }
}
