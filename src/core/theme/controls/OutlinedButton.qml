// OutlinedButton: the MD3 outlined button for a secondary action beside a
// filled one.
//   text, iconName (optional Material Icons ligature), enabled
//   signal clicked() (see ButtonBase)
import QtQuick
import Veltrin.Theme

ButtonBase {
    contentColor: enabled ? Theme.components.outlinedButtonForeground
                          : Theme.components.textButtonDisabledForeground
    // the highlight keeps the enabled colour
    stateLayerColor: Theme.components.outlinedButtonForeground
    outlineWidth: Theme.stroke.hairline
    outlineColor: enabled ? Theme.components.outlinedButtonOutline
                          : Theme.components.outlinedButtonDisabledOutline
}
