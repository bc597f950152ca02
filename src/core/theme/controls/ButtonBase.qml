// ButtonBase: what the filled, outlined and text buttons share: the icon and
// label row, the state layer, the focus ring, the keyboard and accessibility
// press, and the MD3 button metrics. Each button sets only its colours and
// paddings.
//   text, iconName (optional Material Icons ligature before the label), enabled
//   contentColor:    label and icon colour in the current state
//   containerColor:  the fill ("transparent" for none)
//   outlineColor / outlineWidth: the outline (none unless set)
//   stateLayerColor: the hover and press highlight (contentColor unless set)
//   radius:          the corners
//   ringInset:       the focus ring inside the shape instead of around it
//   minimumWidth:    64, or 48 for the text button
//   signal clicked(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Button {
    id: control
    property string iconName: ""
    property color contentColor: Theme.components.textButtonForeground
    property color containerColor: "transparent"
    property color outlineColor: "transparent"
    property real outlineWidth: 0
    property color stateLayerColor: contentColor
    property real radius: Theme.components.buttonRadius
    property bool ringInset: false
    property real minimumWidth: 64

    implicitWidth: Math.max(minimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.components.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: iconName !== "" ? Theme.spacing.lg : Theme.spacing.xxl
    rightPadding: Theme.spacing.xxl
    topPadding: Theme.spacing.sm
    bottomPadding: Theme.spacing.sm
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
        implicitWidth: control.minimumWidth
        implicitHeight: Theme.components.buttonHeight
        radius: control.radius
        color: control.containerColor
        border.width: control.outlineWidth
        border.color: control.outlineColor
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            control: control
            color: control.stateLayerColor
        }
        FocusRing {
            shown: control.visualFocus
            baseRadius: parent.radius
            inset: control.ringInset
        }
    }
}
