// TwoFactorCodeField: the field for the six-character code of an authenticator
// app: six bullets as hint, at most six characters (longer input is cut),
// centred in a large spaced type, the numeric keyboard, and no filter on what
// is typed (the backend decides). The owner trims the text before sending and
// decides what Enter does (signal accepted()).
//   text, errorText, and everything else of InputField
//   Accessible.name defaults to "Hitelesítő kód"
import QtQuick
import Veltrin.Theme

InputField {
    id: root
    placeholderText: "\u2022\u2022\u2022\u2022\u2022\u2022"
    maximumLength: 6
    horizontalAlignment: TextInput.AlignHCenter
    inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
    Accessible.name: "Hitelesítő kód"

    Binding {
        target: root.field
        property: "font"
        value: Qt.font({ family: Theme.fonts.bodyLarge.family, pixelSize: Theme.textSizes.xxxl, letterSpacing: Theme.spacing.sm })
    }
}
