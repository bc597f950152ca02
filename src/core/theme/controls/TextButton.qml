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
    leftPadding: Theme.spacing.md
    rightPadding: iconName !== "" ? Theme.spacing.lg : Theme.spacing.md
    ringInset: true
}
