// FilledButton: the MD3 filled button for the main action of a screen.
//   text, iconName (optional Material Icons ligature before the label), enabled
//   containerColor / contentColor: the colours in the current state
//   signal clicked() (see ButtonBase)
// Colours, radius and label font come from Theme.components.filledButton*.
import QtQuick
import Veltrin.Theme

ButtonBase {
    containerColor: enabled ? Theme.components.filledButtonBackground
                            : Theme.components.filledButtonDisabledBackground
    contentColor: enabled ? Theme.components.filledButtonForeground
                          : Theme.components.filledButtonDisabledForeground
    radius: Theme.components.filledButtonRadius
    font: Theme.components.filledButtonLabelFont
}
