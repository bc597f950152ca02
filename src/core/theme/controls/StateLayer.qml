// StateLayer: the MD3 state overlay of a control (hover 8 %, pressed 10 %,
// keyboard focus 10 %). Fill the control's container with it and give it the
// control's content colour.
//   control: the T.Control whose hovered/down/visualFocus it follows
//   color:   the overlay colour (the content colour of the control)
//   radius:  corner radius of the container
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

Rectangle {
    id: layer
    objectName: "stateLayer"
    property T.Control control
    readonly property bool pressedState: {
        const button = control as T.AbstractButton
        if (button) return button.down || button.pressed
        const box = control as T.ComboBox
        return box ? box.down || box.pressed : false
    }
    color: "transparent"
    opacity: !control || !control.enabled ? 0
             : pressedState ? Theme.components.statePressedOpacity
             : control.visualFocus ? Theme.components.stateFocusOpacity
             : control.hovered ? Theme.components.stateHoverOpacity : 0
    Behavior on opacity { NumberAnimation { duration: 100 } }
}
