// FilledButton: the MD3 filled button for the main action of a screen.
//   text, iconName (optional Material Icons ligature before the label), enabled
//   containerColor / contentColor (read-only): the colours in the current state
//   signal clicked(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press
// Colours, radius and label font come from Theme.components.filledButton*.
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Button {
    id: control
    property string iconName: ""
    readonly property color containerColor: enabled ? Theme.components.filledButtonBackground
                                                    : Theme.components.filledButtonDisabledBackground
    readonly property color contentColor: enabled ? Theme.components.filledButtonForeground
                                                  : Theme.components.filledButtonDisabledForeground

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: iconName !== "" ? 16 : 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Theme.components.filledButtonLabelFont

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
        radius: Theme.components.filledButtonRadius
        color: control.containerColor
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            control: control
            color: control.contentColor
        }
        FocusRing {
            shown: control.visualFocus
            baseRadius: parent.radius
        }
    }
}
