// IconButton: the MD3 standard icon button, an icon-only action with a tooltip.
//   iconName:  Material Icons ligature name ("arrow_back", "visibility", ...)
//   toolTip:   text of the tooltip; also the accessible name unless
//              `Accessible.name` is set. Always give one: the button has no label.
//   color:     icon colour: onSurfaceVariant, or the bar's foreground on an AppBar
//   outlinedIcon: draw the icon from the outlined set
//   iconSize:  glyph size, 24 (the MD3 icon size) unless a design asks less
//   checkable / checked: a toggle icon button (checked shows in primary)
//   signal clicked(): mouse, Space, Enter or Return when it has keyboard focus,
//                     or the accessibility press
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Button {
    id: control
    property string iconName: ""
    property string toolTip: ""
    property bool outlinedIcon: false
    property real iconSize: Theme.sizes.iconMd
    // set by an AppBar holding the button; an explicit `color` wins over both
    property bool _onAppBar: false
    property color color: _onAppBar ? Theme.components.appBarForeground : Theme.components.iconButtonForeground
    readonly property color contentColor: !enabled ? Theme.components.textButtonDisabledForeground
                                          : (checkable && checked ? Theme.colors.primary : color)

    implicitWidth: Theme.sizes.touchTarget
    implicitHeight: Theme.sizes.touchTarget
    padding: Theme.spacing.sm
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    display: T.AbstractButton.IconOnly
    Accessible.name: toolTip
    Accessible.description: toolTip

    Keys.onReturnPressed: { if (checkable) toggle(); control.clicked() }
    Keys.onEnterPressed: { if (checkable) toggle(); control.clicked() }
    // what a screen reader's "press" does: the same as a click (Qt 6.4 does nothing)
    Accessible.onPressAction: if (control.enabled) { if (checkable) toggle(); control.clicked() }

    contentItem: Item {
        implicitWidth: Theme.sizes.iconMd
        implicitHeight: Theme.sizes.iconMd
        AppIcon {
            objectName: "icon"
            anchors.centerIn: parent
            size: control.iconSize
            name: control.iconName
            outlined: control.outlinedIcon
            color: control.contentColor
        }
    }

    background: Rectangle {
        implicitWidth: Theme.sizes.touchTarget
        implicitHeight: Theme.sizes.touchTarget
        radius: width / 2
        color: "transparent"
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

    T.ToolTip {
        id: tip
        objectName: "toolTip"
        parent: control
        text: control.toolTip
        visible: text !== "" && control.enabled && (control.hovered || control.visualFocus) && !control.pressed
        delay: control.visualFocus ? 0 : 500
        x: (control.width - width) / 2
        y: control.height + 4
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                contentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 contentHeight + topPadding + bottomPadding)
        margins: Theme.spacing.xs
        padding: Theme.spacing.sm
        topPadding: Theme.spacing.xs
        bottomPadding: Theme.spacing.xs
        font: Theme.fonts.bodySmall
        contentItem: Text {
            text: tip.text
            font: tip.font
            color: Theme.components.snackBarForeground
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            implicitHeight: Theme.sizes.iconMd
            radius: Theme.components.snackBarRadius
            color: Theme.components.snackBarBackground
        }
    }
}
