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
