// The header's drawing before it was moved onto pictures drawn once, kept
// unchanged (names aside) for header_frames to compare the two at the same
// clock values.
// AnimatedAvatar: the header's avatar, the control for picking a picture. The
// round picture (or the initials) with a camera badge, breathing gently: a
// forward-and-back pulse of 2400 ms each way scales it by up to 5 % and swells
// a glow behind it. Tapping it (or Space/Enter) emits `pick`.
//   initials: shown without a picture
//   running:  the pulse's clock runs (bind to the view's visibility)
import QtQuick
import QtQuick.Templates as T
import QtQuick.Shapes
import Veltrin.Theme
import Veltrin.Profile

T.AbstractButton {
    id: control
    property string initials: ""
    property bool running: true
    // the eased pulse, 0 → 1 → 0
    property real t: 0
    readonly property alias animation: pulse
    signal pick()

    // the avatar is 64 px; the badge reaches 2 px beyond it and is part of the target
    implicitWidth: 66
    implicitHeight: 66
    padding: 0
    rightPadding: 2
    bottomPadding: 2
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Profilkép kiválasztása"
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // a screen reader's "press" picks too (the template's own does nothing in 6.4)
    Accessible.onPressAction: if (control.enabled) control.clicked()
    onClicked: control.pick()

    SequentialAnimation {
        id: pulse
        running: control.running
        loops: Animation.Infinite
        NumberAnimation {
            target: control; property: "t"; from: 0; to: 1; duration: 2400
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] // ease-in-out
        }
        NumberAnimation {
            target: control; property: "t"; from: 1; to: 0; duration: 2400
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    // Only this item's scale and the glow's scale and opacity change per frame.
    // Made with the control, not deferred: the glow refers to itself by id.
    contentItem: _content
    readonly property Item _content: Item {
        objectName: "avatarPulse"
        scale: 1 + 0.05 * control.t

        // A blurred circle behind the avatar: glow of radius 32 + spread and a
        // Gaussian edge of the blur radius (σ ≈ 0.58 blur), drawn once for
        // spread 4 and blur 28 and scaled for smaller values.
        Shape {
            id: glow
            objectName: "avatarGlow"
            readonly property real outer: 78
            readonly property real spread: 1 + 3 * control.t
            readonly property real blur: 12 + 16 * control.t
            width: 2 * outer
            height: 2 * outer
            anchors.centerIn: parent
            scale: (32 + spread + 2.5 * (0.57735 * blur + 0.5)) / outer
            opacity: 0.25 + 0.4 * control.t
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                startX: 0
                startY: glow.outer
                PathArc { x: 2 * glow.outer; y: glow.outer; radiusX: glow.outer; radiusY: glow.outer }
                PathArc { x: 0; y: glow.outer; radiusX: glow.outer; radiusY: glow.outer }
                fillGradient: RadialGradient {
                    centerX: glow.outer; centerY: glow.outer; centerRadius: glow.outer
                    focalX: glow.outer; focalY: glow.outer
                    GradientStop { position: 0.0; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 1) }
                    GradientStop { position: 0.25; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.98) }
                    GradientStop { position: 0.46; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.84) }
                    GradientStop { position: 0.57; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.5) }
                    GradientStop { position: 0.68; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.16) }
                    GradientStop { position: 0.89; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.02) }
                    GradientStop { position: 1.0; color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0) }
                }
            }
        }

        UserAvatar {
            objectName: "headerAvatar"
            anchors.fill: parent
            diameter: 64
            fill: "#FF4F5BD5"
            initials: control.initials
            initialsPixelSize: 22
        }

        // under the badge; light, as the card is dark in both themes
        FocusRing {
            shown: control.visualFocus
            baseRadius: 32
            border.color: "#FFFFFFFF"
        }

        // the camera badge over the lower-right edge, 2 px beyond the avatar
        Rectangle {
            objectName: "cameraBadge"
            // 13 px icon, 5 px around it, a 2 px ring, and one more pixel: a
            // circle of odd size drew seams across itself while scaled by the pulse
            width: 13 + 2 * 5 + 2 * 2 + 1
            height: width
            radius: width / 2
            x: parent.width + 2 - width
            y: parent.height + 2 - height
            // the 2 px ring: a circle behind the fill
            color: "#FF0E1424"
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: width / 2
                color: "#FFF2A93B"
            }
            AppIcon {
                anchors.centerIn: parent
                name: "photo_camera"
                size: 13
                color: "#FFFFFFFF"
            }
        }

    }
}
