// DropdownSelect: the MD3 exposed drop-down menu: a filled field showing the
// current choice and a menu of choices with 12 px corners.
//   model, textRole, valueRole, currentIndex, currentText, currentValue
//   placeholderText: shown while nothing is chosen (currentIndex -1)
//   signal activated(int index): the user picked a choice
// Keyboard: Space or Enter opens the menu, Up/Down move, Enter picks, Escape
// closes; Up/Down on the closed field change the choice directly.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.ComboBox {
    id: control
    property string placeholderText: ""
    readonly property color onSurface: Theme.colors.onSurface
    function fade(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: Theme.components.inputPadding
    rightPadding: Theme.components.inputPadding + 24 + 8
    topPadding: Theme.components.inputPadding
    bottomPadding: Theme.components.inputPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Theme.fonts.bodyLarge
    Accessible.name: displayText !== "" ? displayText : placeholderText
    // a screen reader's "press" opens the menu, as Space does
    Accessible.onPressAction: if (control.enabled && !popup.visible) popup.open()

    // Enter opens the closed menu; open it on release, as the combo box itself
    // closes a visible menu when Enter is released
    property bool _openOnRelease: false
    Keys.onPressed: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !popup.visible) {
            _openOnRelease = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && _openOnRelease) {
            _openOnRelease = false
            popup.open()
            event.accepted = true
        }
    }

    delegate: T.ItemDelegate {
        id: item
        required property int index
        required property var model
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        highlighted: control.highlightedIndex === item.index
        text: control.textRole ? (Array.isArray(control.model) ? item.modelData[control.textRole] : item.model[control.textRole])
                               : item.modelData
        font: Theme.fonts.labelLarge
        contentItem: Text {
            text: item.text
            font: item.font
            color: control.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: control.currentIndex === item.index ? Theme.colors.secondaryContainer : "transparent"
            Rectangle {
                anchors.fill: parent
                color: control.onSurface
                opacity: item.pressed ? Theme.components.statePressedOpacity
                         : item.highlighted ? Theme.components.stateFocusOpacity
                         : item.hovered ? Theme.components.stateHoverOpacity : 0
            }
        }
    }

    contentItem: Text {
        text: control.displayText !== "" ? control.displayText : control.placeholderText
        font: control.font
        color: !control.enabled ? control.fade(control.onSurface, 0.38)
               : control.displayText !== "" ? control.onSurface : Theme.colors.onSurfaceVariant
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: AppIcon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: "arrow_drop_down"
        color: control.enabled ? Theme.colors.onSurfaceVariant : control.fade(control.onSurface, 0.38)
        rotation: control.popup.visible ? 180 : 0
        Behavior on rotation { NumberAnimation { duration: 150 } }
    }

    background: Rectangle {
        readonly property bool active: control.visualFocus || control.popup.visible
        implicitWidth: 280
        implicitHeight: 56
        radius: Theme.components.inputRadius
        color: Theme.components.inputFill
        opacity: control.enabled ? 1 : 0.6
        border.width: active ? Theme.components.inputOutlineFocusedWidth : Theme.components.inputOutlineRestWidth
        border.color: !control.enabled ? Theme.components.inputOutlineDisabled
                      : active ? Theme.components.inputOutlineFocused : Theme.components.inputOutlineRest
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.onSurface
            opacity: control.hovered && control.enabled && !control.popup.visible ? Theme.components.stateHoverOpacity : 0
        }
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 48 * 6 + 16)
        topMargin: 8
        bottomMargin: 8
        topPadding: 8
        bottomPadding: 8
        padding: 0

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: Theme.components.menuRadius
            color: Theme.components.menuBackground
            Elevation {
                level: 2
                radius: parent.radius
            }
        }
    }
}
