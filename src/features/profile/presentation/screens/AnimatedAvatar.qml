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
    implicitWidth: Theme.sizes.avatar + Theme.spacing.xxs
    implicitHeight: Theme.sizes.avatar + Theme.spacing.xxs
    padding: 0
    rightPadding: Theme.spacing.xxs
    bottomPadding: Theme.spacing.xxs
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

    // Per frame only this item's scale and the glow's scale and opacity change:
    // the glow and the avatar with its badge are drawn once into pictures
    // (layers) that are scaled, never rasterised again while it breathes.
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
            layer.enabled: true
            // a soft gradient: scaled without filtering it looks the same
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
                    GradientStop { position: 0.0; color: Qt.alpha(Theme.fixed.brand, 1) }
                    GradientStop { position: 0.25; color: Qt.alpha(Theme.fixed.brand, 0.98) }
                    GradientStop { position: 0.46; color: Qt.alpha(Theme.fixed.brand, 0.84) }
                    GradientStop { position: 0.57; color: Qt.alpha(Theme.fixed.brand, 0.5) }
                    GradientStop { position: 0.68; color: Qt.alpha(Theme.fixed.brand, 0.16) }
                    GradientStop { position: 0.89; color: Qt.alpha(Theme.fixed.brand, 0.02) }
                    GradientStop { position: 1.0; color: Qt.alpha(Theme.fixed.brand, 0) }
                }
            }
        }

        // the avatar, its focus ring and its badge (both beyond its bounds): one
        // picture, at twice the pixels so that the text stays sharp as it grows
        Item {
            id: face
            objectName: "avatarFace"
            readonly property real margin: Theme.spacing.xsPlus
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            layer.enabled: true
            layer.smooth: true
            layer.textureSize.width: 2 * width
            layer.textureSize.height: 2 * height

            Item {
                id: disc
                x: face.margin
                y: face.margin
                width: face.width - 2 * face.margin
                height: face.height - 2 * face.margin

                UserAvatar {
                    objectName: "headerAvatar"
                    anchors.fill: parent
                    diameter: Theme.sizes.avatar
                    fill: Theme.fixed.brand
                    initials: control.initials
                    initialsPixelSize: Theme.textSizes.xxxl
                }

                // under the badge; light, as the card is dark in both themes
                FocusRing {
                    shown: control.visualFocus
                    baseRadius: Theme.sizes.avatar / 2
                    border.color: Theme.fixed.onHero
                }

                // the camera badge over the lower-right edge, 2 px beyond the avatar
                Rectangle {
                    objectName: "cameraBadge"
                    // an icon, a margin and a ring (Theme.sizes.avatarBadge)
                    width: Theme.sizes.avatarBadge
                    height: width
                    radius: width / 2
                    x: disc.width + Theme.spacing.xxs - width
                    y: disc.height + Theme.spacing.xxs - height
                    // the 2 px ring: a circle behind the fill
                    color: Theme.fixed.heroStart
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: Theme.stroke.ring
                        radius: width / 2
                        color: Theme.fixed.accent
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        name: "photo_camera"
                        size: Theme.sizes.iconXs
                        color: Theme.fixed.onHero
                    }
                }
            }
        }
    }
}
