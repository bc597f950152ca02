// InputField: the filled MD3 text field of the design system, with its outline
// in four states (rest, focused, error, focused in error) taken from
// Theme.components.input*, 16 px inner spacing, and an error text under it.
//   text, placeholderText, readOnly, maximumLength, validator, inputMethodHints
//   password:        hides the text (echo mode Password) unless passwordVisible
//   passwordVisible: shows a password field's text in clear (for a show/hide toggle)
//   errorText:       shown under the field in the error colour; non-empty means
//                    the field is in error
//   supportingText:  muted help text under the field when there is no error
//   description:     more for screen readers to read after the line under the
//                    field (e.g. a strength meter's step shown beside it)
//   leadingIconName: optional Material Icons ligature inside the field, at the start
//   trailing:        slot for items at the end of the field, e.g. an IconButton
//                    toggling passwordVisible
//   caretBlinkTimeout: ms without typing after which the caret stops blinking
//   field:           the inner T.TextField (focus, selection, cursor)
//   outlineColor / outlineWidth (read-only): the outline in the current state
//   signals accepted(), editingFinished(), textEdited()
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

FocusScope {
    id: root
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias horizontalAlignment: input.horizontalAlignment
    property alias field: input
    property alias trailing: trailingSlot.data
    property bool password: false
    property bool passwordVisible: false
    property string errorText: ""
    property string supportingText: ""
    property string description: ""
    property string leadingIconName: ""
    property int caretBlinkTimeout: 10000
    readonly property bool hasError: errorText !== ""
    readonly property bool fieldFocused: input.activeFocus

    readonly property color outlineColor: !enabled ? Theme.components.inputOutlineDisabled
        : hasError ? (fieldFocused ? Theme.components.inputOutlineFocusedError : Theme.components.inputOutlineError)
                   : (fieldFocused ? Theme.components.inputOutlineFocused : Theme.components.inputOutlineRest)
    readonly property real outlineWidth: hasError
        ? (fieldFocused ? Theme.components.inputOutlineFocusedErrorWidth : Theme.components.inputOutlineErrorWidth)
        : (fieldFocused ? Theme.components.inputOutlineFocusedWidth : Theme.components.inputOutlineRestWidth)

    signal accepted()
    signal editingFinished()
    signal textEdited()

    implicitWidth: 280
    implicitHeight: input.implicitHeight + (helper.visible ? helper.implicitHeight + 4 : 0)
                    + (supporting.visible ? supporting.implicitHeight + 4 : 0)
    Accessible.ignored: true

    function clear() { input.clear() }
    function selectAll() { input.selectAll() }

    T.TextField {
        id: input
        readonly property real pad: Theme.components.inputPadding
        width: parent.width
        focus: true
        activeFocusOnTab: true
        hoverEnabled: true
        enabled: root.enabled
        echoMode: root.password && !root.passwordVisible ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        font: Theme.fonts.bodyLarge
        color: root.enabled ? Theme.components.inputTextColor : Theme.components.textButtonDisabledForeground
        placeholderTextColor: Theme.components.inputHintColor
        selectionColor: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.4)
        selectedTextColor: Theme.colors.onSurface
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        topPadding: pad
        bottomPadding: pad
        leftPadding: pad + (root.leadingIconName !== "" ? 24 + 12 : 0)
        rightPadding: pad + (trailingSlot.implicitWidth > 0 ? trailingSlot.implicitWidth + 4 : 0)
        implicitWidth: 280
        implicitHeight: Math.max(56, contentHeight + topPadding + bottomPadding)
        Accessible.name: root.Accessible.name !== "" ? root.Accessible.name : placeholderText
        Accessible.description: {
            const line = root.errorText !== "" ? root.errorText : root.supportingText
            return line !== "" && root.description !== "" ? line + " " + root.description : line + root.description
        }
        // Read by secret_field_accessible.cpp: Qt 6.4 names no password field
        // and reads out its hidden text; ours are named and read as bullets.
        property string accessibleLabel: Accessible.name

        onAccepted: root.accepted()
        onEditingFinished: root.editingFinished()
        onTextEdited: root.textEdited()

        cursorDelegate: Rectangle {
            id: cursor
            objectName: "caret"
            // Blinks until the field has been left alone for caretBlinkTimeout
            // ms, then stays on (as desktop text fields do), so an untouched
            // form draws nothing.
            property bool blinking: true
            property bool lit: true
            width: 2
            color: root.hasError ? Theme.colors.error : Theme.colors.primary
            visible: input.activeFocus && !input.readOnly && input.selectionStart === input.selectionEnd
            opacity: lit || !blinking ? 1 : 0
            function wake() {
                lit = true
                blinking = true
                blinkTimeout.restart()
                blink.restart()
            }
            onVisibleChanged: if (visible) wake()
            Timer {
                id: blink
                interval: 530
                repeat: true
                running: cursor.visible && cursor.blinking
                onTriggered: cursor.lit = !cursor.lit
            }
            Timer {
                id: blinkTimeout
                interval: root.caretBlinkTimeout
                running: cursor.visible && cursor.blinking
                onTriggered: cursor.blinking = false
            }
            Connections {
                target: input
                function onTextChanged() { cursor.wake() }
                function onCursorPositionChanged() { cursor.wake() }
            }
        }

        background: Rectangle {
            implicitWidth: 280
            implicitHeight: 56
            radius: Theme.components.inputRadius
            color: Theme.components.inputFill
            opacity: root.enabled ? 1 : 0.6
            border.width: root.outlineWidth
            border.color: root.outlineColor
            Behavior on border.width { NumberAnimation { duration: 120 } }
            // hover state layer of the filled field
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.colors.onSurface
                opacity: input.hovered && root.enabled && !input.activeFocus ? Theme.components.stateHoverOpacity : 0
            }
        }

        Text {
            id: placeholder
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: input.length === 0 && input.preeditText === "" && input.placeholderText !== ""
            text: input.placeholderText
            horizontalAlignment: input.horizontalAlignment
            font: input.font
            color: input.placeholderTextColor
            elide: Text.ElideRight
            Accessible.ignored: true
        }

        AppIcon {
            visible: root.leadingIconName !== ""
            name: root.leadingIconName
            color: root.hasError ? Theme.colors.error : Theme.colors.onSurfaceVariant
            x: input.pad
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // Beside the text field, not inside it: a key that a trailing button
    // (the eye of a secret) leaves unhandled would else be typed into the text.
    Row {
        id: trailingSlot
        anchors.right: input.right
        anchors.rightMargin: Theme.spacing.xs
        anchors.verticalCenter: input.verticalCenter
        spacing: 0
    }

    // the error line, or the help text while there is no error
    ErrorText {
        id: helper
        objectName: "helperText"
        anchors.top: input.bottom
        anchors.topMargin: Theme.spacing.xs
        x: Theme.components.inputPadding
        width: parent.width - 2 * x
        visible: root.hasError
        message: root.errorText
        tone: Theme.components.inputErrorTextColor
        Accessible.role: Accessible.StaticText
    }
    Text {
        id: supporting
        objectName: "supportingText"
        anchors.top: input.bottom
        anchors.topMargin: Theme.spacing.xs
        x: Theme.components.inputPadding
        width: parent.width - 2 * x
        visible: !root.hasError && text !== ""
        text: root.supportingText
        textFormat: Text.PlainText
        color: Theme.components.inputHintColor
        font: Theme.fonts.bodySmall
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
