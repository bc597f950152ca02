// TextButton: the MD3 text button for low-emphasis actions (links, dialog
// actions).
//   text, iconName (optional Material Icons ligature), enabled
//   color: label colour, Theme.components.textButtonForeground unless set
//          (destructive actions pass the error colour)
//   signal clicked() (see ButtonBase)
import QtQuick
import Veltrin.Theme

ButtonBase {
    property color color: Theme.components.textButtonForeground

    contentColor: enabled ? color : Theme.components.textButtonDisabledForeground
    stateLayerColor: color
    minimumWidth: 48
    leftPadding: 12
    rightPadding: iconName !== "" ? 16 : 12
    ringInset: true
}
