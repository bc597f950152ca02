// AuthTextField: a labelled text field: the label above, the input under it,
// the validator's message under the input (set by the owning form on submit).
//   label, hint (placeholder), prefixIcon (Material Icons ligature, outlined set)
//   email:          the e-mail keyboard (no auto-capitalisation)
//   obscure:        a secret with a show/hide toggle; starts hidden
//   obscured:       whether the text is hidden right now (the toggle flips it)
//   textInputAction: "next" moves the focus on, "done" (the default) ends editing
//   errorText:      the validator's message, "" for none; while there is none,
//                   a secret field with the focus warns of a Caps Lock that is on
//   strength:       a strength meter under a new password: 0 (hidden) to 4
//   strengthLabel:  its step's name, also the field's accessible description
//   autofillHints:  kept for the platform's autofill (no desktop service reads it)
//   text:           the field's text
//   signal submitted(string text): Enter was pressed (after the focus moved)
import QtQuick
import Veltrin.Theme
import Veltrin.Auth

FocusScope {
    id: root
    property string label: ""
    property string hint: ""
    property string prefixIcon: ""
    property bool email: false
    property bool obscure: false
    property bool obscured: false
    property string textInputAction: "done"
    property string errorText: ""
    property int strength: 0
    property string strengthLabel: ""
    property var autofillHints: []
    property alias text: input.text
    readonly property alias input: input
    readonly property alias toggle: toggle
    readonly property alias strengthMeter: meter
    signal submitted(string text)

    implicitWidth: Theme.sizes.formWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false
    // Starts equal to `obscure` and is the field's own afterwards.
    Component.onCompleted: obscured = obscure

    function focusNext() {
        // The field's own toggle is part of the field: Enter moves past it.
        const after = input.field.nextItemInFocusChain(true)
        root._tabTo(after === toggle ? toggle.nextItemInFocusChain(true) : after)
    }
    function _tabTo(item: Item) {
        if (item) item.forceActiveFocus(Qt.TabFocusReason)
    }

    CapsLockWarning {
        id: capsLock
        monitor: AuthServices.capsLock
        active: root.obscure && input.field.activeFocus
    }

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.sm

        Text {
            text: root.label
            font.family: Theme.fonts.labelLarge.family
            font.pixelSize: Theme.fonts.labelLarge.pixelSize
            font.letterSpacing: Theme.fonts.labelLarge.letterSpacing
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
            Accessible.ignored: true
        }

        InputField {
            id: input
            width: parent.width
            focus: true
            placeholderText: root.hint
            leadingIconName: root.prefixIcon
            password: root.obscure
            passwordVisible: !root.obscured
            errorText: root.errorText
            supportingText: capsLock.text
            description: root.strength > 0 ? root.strengthLabel : ""
            inputMethodHints: root.email ? (Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase)
                                         : (root.obscure ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone)
            Accessible.name: root.label

            trailing: IconButton {
                id: toggle
                visible: root.obscure
                iconName: root.obscured ? "visibility" : "visibility_off"
                outlinedIcon: true
                Accessible.name: root.obscured ? "Jelszó megjelenítése" : "Jelszó elrejtése"
                onClicked: root.obscured = !root.obscured
            }

            onAccepted: {
                if (root.textInputAction === "next")
                    root.focusNext()
                else
                    input.field.focus = false
                root.submitted(input.text)
            }
        }

        StrengthMeter {
            id: meter
            objectName: "strengthMeter"
            width: parent.width
            level: root.strength
            label: root.strengthLabel
        }
    }
}
