// TextButton: the MD3 text button for low-emphasis actions (links, dialog
// actions).
//   text, iconName (optional Material Icons ligature), enabled
//   color: label colour, Theme.components.textButtonForeground unless set
//          (destructive actions pass the error colour)
//   signal clicked(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Button {
    id: control
    property string iconName: ""
    property color color: Theme.components.textButtonForeground
    readonly property color contentColor: enabled ? color : Theme.components.textButtonDisabledForeground

    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: iconName !== "" ? 16 : 12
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
        implicitWidth: 48
        implicitHeight: 40
        radius: Theme.components.buttonRadius
        color: "transparent"
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            control: control
            color: control.color
        }
        FocusRing {
            shown: control.visualFocus
            baseRadius: parent.radius
            inset: true
        }
    }
}
