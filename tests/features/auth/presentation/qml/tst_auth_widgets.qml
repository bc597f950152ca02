import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth

Item {
    id: root
    width: 480
    height: 400

    Rectangle { anchors.fill: parent; color: Theme.palette.background }

    Component {
        id: buttonComponent
        LoadingButton { x: 20; y: 20; width: 300; label: "Mentés" }
    }
    Component {
        id: fieldsComponent
        Column {
            x: 20
            y: 20
            width: 300
            spacing: 12
            property alias first: first
            property alias second: second
            property alias third: third
            AuthTextField { id: first; width: parent.width; label: "Első"; textInputAction: "next"; focus: true }
            AuthTextField { id: second; width: parent.width; label: "Második" }
            AuthTextField { id: third; width: parent.width; label: "Harmadik" }
        }
    }

    Component {
        id: secretComponent
        Column {
            x: 20
            y: 20
            width: 300
            spacing: 12
            property alias secret: secret
            property alias after: after
            property alias plain: plain
            AuthTextField { id: secret; width: parent.width; label: "Jelenlegi jelszó"; obscure: true; focus: true }
            AuthTextField { id: after; width: parent.width; label: "Új jelszó" }
            AuthTextField { id: plain; width: parent.width; label: "Email" }
        }
    }

    SignalSpy { id: activatedSpy; signalName: "activated" }
    SignalSpy { id: submittedSpy; signalName: "submitted" }

TestCase {
    name: "AuthWidgets"
    when: windowShown

    function init() {
        Theme.setMode("light")
        Theme.finishTransition()
        activatedSpy.clear()
        submittedSpy.clear()
    }
    function cleanup() {
        Backend.setCapsLock(null)
        Theme.setMode("system")
        Theme.finishTransition()
    }

    function test_busyKeepsTheEnabledContainer_data() {
        return [ { tag: "light", mode: "light" }, { tag: "dark", mode: "dark" } ]
    }
    function test_busyKeepsTheEnabledContainer(data) {
        Theme.setMode(data.mode)
        Theme.finishTransition()
        const button = createTemporaryObject(buttonComponent, root)
        const idle = Qt.rgba(button.containerColor.r, button.containerColor.g, button.containerColor.b, 1)
        button.loading = true
        verify(Qt.colorEqual(button.containerColor, Theme.components.filledButtonBackground), "enabled container")
        verify(Qt.colorEqual(button.containerColor, idle))
        verify(!Qt.colorEqual(button.containerColor, Theme.components.filledButtonDisabledBackground))
        // what is drawn: the middle of the button beside the ring is the container colour
        waitForRendering(button)
        const shot = grabImage(button)
        verify(Qt.colorEqual(shot.pixel(8, button.height / 2), Theme.components.filledButtonBackground),
               "drawn " + shot.pixel(8, button.height / 2))
        compare(button.text, "")
    }

    function test_busyIgnoresEveryKindOfPress() {
        const button = createTemporaryObject(buttonComponent, root)
        activatedSpy.target = button
        button.loading = true
        mouseClick(button)
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        button.clicked() // what the accessibility press action runs
        compare(activatedSpy.count, 0)
        compare(button.pressed, false)
        button.loading = false
        compare(button.text, "Mentés")
        mouseClick(button)
        keyClick(Qt.Key_Return)
        compare(activatedSpy.count, 2)
    }

    // The supporting line of a secret field in focus warns of the Caps Lock;
    // the validator's message wins; other fields and an unknown lock say nothing.
    function test_capsLockLine() {
        const warning = "A Caps Lock be van kapcsolva."
        const fields = createTemporaryObject(secretComponent, root)
        const line = findChild(fields.secret, "supportingText")
        const errorLine = findChild(fields.secret, "helperText")
        const plainLine = findChild(fields.plain, "supportingText")
        // what the field says under it: its error, else its supporting line
        const said = () => errorLine.visible ? errorLine.text : line.visible ? line.text : ""
        const description = () => fields.secret.input.field.Accessible.description

        // the secret field starts with the focus: take it away first
        fields.plain.input.field.forceActiveFocus()
        Backend.setCapsLock(true)
        fields.secret.input.field.forceActiveFocus()
        compare(said(), warning, "read when the field takes the focus")
        verify(line.visible)
        compare(description(), warning)

        Backend.setCapsLock(false)
        keyClick(Qt.Key_CapsLock)
        compare(said(), "")
        verify(!line.visible)
        Backend.setCapsLock(true)
        keyClick(Qt.Key_CapsLock)
        compare(said(), warning)

        fields.secret.errorText = "Legalább 8 karakter szükséges."
        compare(said(), "Legalább 8 karakter szükséges.")
        verify(!line.visible, "the warning gives way to the error")
        fields.secret.errorText = ""
        compare(said(), warning)

        fields.plain.input.field.forceActiveFocus()
        compare(said(), "", "the secret field lost the focus")
        compare(plainLine.text, "", "not a secret field")

        fields.secret.input.field.forceActiveFocus()
        compare(said(), warning)
        Backend.setCapsLock(null)
        keyClick(Qt.Key_A)
        compare(said(), "", "unknown: nothing shown")
    }

    // Keys typed while the eye button has the focus never edit the secret:
    // Tab from the field lands on its eye, and typing there is not typing.
    function test_keysOnTheEyeButtonStayOffTheField_data() {
        return [
            { tag: "letter", key: "x", modifiers: Qt.NoModifier },
            { tag: "digit", key: "7", modifiers: Qt.NoModifier },
            { tag: "backspace", key: Qt.Key_Backspace, modifiers: Qt.NoModifier },
            { tag: "delete", key: Qt.Key_Delete, modifiers: Qt.NoModifier },
            { tag: "select all", key: Qt.Key_A, modifiers: Qt.ControlModifier },
            { tag: "cut", key: Qt.Key_X, modifiers: Qt.ControlModifier },
        ]
    }
    function test_keysOnTheEyeButtonStayOffTheField(data) {
        const fields = createTemporaryObject(secretComponent, root)
        const field = fields.secret.input.field
        field.forceActiveFocus()
        for (const c of "titok123") keyClick(c)
        keyClick(Qt.Key_Tab)
        verify(fields.secret.toggle.activeFocus, "Tab lands on the eye")
        keyClick(data.key, data.modifiers)
        keyClick("y")
        compare(fields.secret.text, "titok123")
        verify(fields.secret.toggle.activeFocus)
        compare(field.selectedText, "")
        // the eye still does its own job, and Tab still moves on
        keyClick(Qt.Key_Space)
        compare(fields.secret.obscured, false)
        keyClick(Qt.Key_Tab)
        verify(fields.after.input.field.activeFocus)
    }

    // Enter in a field without an action given ends editing; in a "next" field
    // it moves to the next field. Both report the text.
    function test_enterAction() {
        const fields = createTemporaryObject(fieldsComponent, root)
        fields.first.input.field.forceActiveFocus()
        submittedSpy.target = fields.first
        fields.first.text = "egy"
        keyClick(Qt.Key_Return)
        compare(submittedSpy.count, 1)
        compare(submittedSpy.signalArguments[0][0], "egy")
        verify(fields.second.input.field.activeFocus, "next: on to the next field")

        compare(fields.second.textInputAction, "done")
        submittedSpy.clear()
        submittedSpy.target = fields.second
        fields.second.text = "kettő"
        keyClick(Qt.Key_Return)
        compare(submittedSpy.count, 1)
        compare(submittedSpy.signalArguments[0][0], "kettő")
        verify(!fields.second.input.field.activeFocus, "done: editing ends")
        verify(!fields.third.input.field.activeFocus, "done: the focus does not move on")
    }
}
}
