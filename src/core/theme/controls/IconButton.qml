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
    property real iconSize: 24
    // set by an AppBar holding the button; an explicit `color` wins over both
    property bool _onAppBar: false
    property color color: _onAppBar ? Theme.components.appBarForeground : Theme.components.iconButtonForeground
    readonly property color contentColor: !enabled ? Theme.components.textButtonDisabledForeground
                                          : (checkable && checked ? Theme.colors.primary : color)

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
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
        implicitWidth: 24
        implicitHeight: 24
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
        implicitWidth: 40
        implicitHeight: 40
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
        margins: 4
        padding: 8
        topPadding: 4
        bottomPadding: 4
        font: Theme.fonts.bodySmall
        contentItem: Text {
            text: tip.text
            font: tip.font
            color: Theme.components.snackBarForeground
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            implicitHeight: 24
            radius: 4
            color: Theme.components.snackBarBackground
        }
    }
}
