// ToggleSwitch: the MD3 switch (52 x 32 track, handle growing when on or
// pressed), optionally with a label before it.
//   checked, text (optional label), enabled
//   signal toggled(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press/toggle
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Switch {
    id: control
    readonly property color onSurface: Theme.colors.onSurface
    function fade(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitWidth: (text !== "" ? implicitContentWidth : 0) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight + topPadding + bottomPadding, Theme.sizes.touchTarget)
    padding: Theme.spacing.xs
    spacing: Theme.spacing.lg
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Theme.fonts.bodyLarge
    Accessible.name: text
    // read out as a check box that says whether it is on (Qt 6.4 has no switch role)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }
    // a screen reader's "press" or "toggle" flips it like a click (Qt 6.4 does nothing)
    Accessible.onPressAction: if (control.enabled) { toggle(); toggled() }
    Accessible.onToggleAction: if (control.enabled) { toggle(); toggled() }

    leftPadding: Theme.spacing.xs
    rightPadding: Theme.spacing.xs + 52 + (text !== "" ? spacing : 0)

    contentItem: Text {
        text: control.text
        visible: text !== ""
        font: control.font
        color: control.enabled ? control.onSurface : control.fade(control.onSurface, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.width - width - 4
        y: (control.height - height) / 2
        radius: height / 2
        color: control.enabled
               ? (control.checked ? Theme.components.switchTrackOn : Theme.components.switchTrackOff)
               : (control.checked ? control.fade(control.onSurface, 0.12)
                                  : control.fade(Theme.colors.surfaceContainerHighest, 0.12))
        border.width: control.checked ? 0 : 2
        border.color: control.enabled ? Theme.components.switchOutlineOff : control.fade(control.onSurface, 0.12)
        Behavior on color { ColorAnimation { duration: 100 } }

        Item {
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            x: (control.checked ? parent.width - 16 : 16) - width / 2
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

            StateLayer {
                anchors.fill: parent
                radius: width / 2
                control: control
                color: control.checked ? Theme.colors.primary : control.onSurface
            }

            Rectangle {
                property real size: control.pressed ? 28 : (control.checked ? 24 : 16)
                anchors.centerIn: parent
                width: size
                height: size
                radius: size / 2
                color: !control.enabled
                       ? (control.checked ? Theme.colors.surface : control.fade(control.onSurface, 0.38))
                       : control.checked ? Theme.components.switchHandleOn
                                         : ((control.hovered || control.pressed) ? Theme.colors.onSurfaceVariant
                                                                                 : Theme.components.switchHandleOff)
                Behavior on size { NumberAnimation { duration: 100 } }
            }
        }

        FocusRing {
            shown: control.visualFocus
            baseRadius: parent.radius
        }
    }
}
