// OutlinedButton: the MD3 outlined button for a secondary action beside a
// filled one.
//   text, iconName (optional Material Icons ligature), enabled
//   signal clicked(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Button {
    id: control
    property string iconName: ""
    readonly property color contentColor: enabled ? Theme.components.outlinedButtonForeground
                                                  : Theme.components.textButtonDisabledForeground

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: iconName !== "" ? 16 : 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Theme.fonts.labelLarge

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // what a screen reader's "press" does: the same as a click (Qt 6.4 does nothing)
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: ButtonContent {
        text: control.text
        iconName: control.iconName
        font: control.font
        color: control.contentColor
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Theme.components.buttonRadius
        color: "transparent"
        border.width: 1
        border.color: control.enabled ? Theme.components.outlinedButtonOutline
                                      : Theme.components.outlinedButtonDisabledOutline
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            control: control
            color: Theme.components.outlinedButtonForeground
        }
        FocusRing {
            shown: control.visualFocus
            baseRadius: parent.radius
        }
    }
}
