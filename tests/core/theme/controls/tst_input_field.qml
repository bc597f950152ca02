import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 640
    height: 480

    Column {
        x: 20
        y: 20
        spacing: 12
        TextButton { id: before; text: "Előtte" }
        InputField { id: field; width: 320; placeholderText: "E-mail cím" }
        InputField {
            id: password
            width: 320
            password: true
            text: "titok"
            trailing: IconButton {
                id: toggle
                iconName: password.passwordVisible ? "visibility_off" : "visibility"
                toolTip: "Jelszó megjelenítése"
                onClicked: password.passwordVisible = !password.passwordVisible
            }
        }
    }

    TestCase {
        name: "InputField"
        when: windowShown

        function channels(c) {
            return [Math.round(c.a * 255), Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255)]
        }
        function sameColor(a, b) {
            const x = channels(a), y = channels(b)
            return x.every((v, i) => Math.abs(v - y[i]) <= 1)
        }
        function argb(hex) {
            const v = (i) => parseInt(hex.substr(1 + 2 * i, 2), 16) / 255
            return Qt.rgba(v(1), v(2), v(3), v(0))
        }

        function init() {
            field.caretBlinkTimeout = 10000
            field.errorText = ""
            field.text = ""
            password.passwordVisible = false
            before.forceActiveFocus()
        }
        function cleanup() {
            Theme.clearPreview()
            Theme.finishTransition()
        }

        // The caret blinks while the user works in the field and stays on once
        // it has been left alone, so an untouched form renders no frames.
        function test_caret_stops_blinking_when_left_alone() {
            field.caretBlinkTimeout = 700
            field.field.forceActiveFocus()
            const caret = findChild(field.field, "caret")
            verify(caret)
            tryVerify(() => caret.opacity === 0, 1500, "blinks while focused")
            tryVerify(() => !caret.blinking, 2000)
            compare(caret.opacity, 1)
            wait(1200)
            compare(caret.opacity, 1)
            keyClick(Qt.Key_A)
            compare(field.text, "a")
            verify(caret.blinking)
            tryVerify(() => caret.opacity === 0, 1500, "typing wakes it")
        }

        // the outline per state, in both themes, against the palette's own colours
        function test_outline_per_state_data() {
            const rows = []
            const themes = [
                { name: "light", dark: false, border: "#ffe3e7f0", primary: "#ff4f5bd5", danger: "#ffe5484d" },
                { name: "dark", dark: true, border: "#ff29324a", primary: "#ff8f98ff", danger: "#ffff6b70" },
            ]
            for (const t of themes) {
                rows.push({ tag: t.name + " rest", dark: t.dark, focused: false, error: "", color: t.border, width: 1.0,
                            token: "inputOutlineRest" })
                rows.push({ tag: t.name + " focused", dark: t.dark, focused: true, error: "", color: t.primary, width: 1.6,
                            token: "inputOutlineFocused" })
                rows.push({ tag: t.name + " error", dark: t.dark, focused: false, error: "Kötelező mező", color: t.danger,
                            width: 1.0, token: "inputOutlineError" })
                rows.push({ tag: t.name + " focused error", dark: t.dark, focused: true, error: "Kötelező mező",
                            color: t.danger, width: 1.6, token: "inputOutlineFocusedError" })
            }
            return rows
        }
        function test_outline_per_state(data) {
            Theme.setDarkForPreview(data.dark)
            Theme.finishTransition()
            field.errorText = data.error
            if (data.focused) {
                before.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Tab)
                verify(field.field.activeFocus, "Tab reaches the field")
            }
            const outline = field.field.background
            verify(sameColor(field.outlineColor, argb(data.color)), "outline colour " + field.outlineColor)
            verify(sameColor(field.outlineColor, Theme.components[data.token]), "matches " + data.token)
            compare(field.outlineWidth, data.width)
            // what is drawn, after the width animation
            tryCompare(outline.border, "width", data.width)
            verify(sameColor(outline.border.color, argb(data.color)), "drawn outline " + outline.border.color)
            compare(outline.radius, 12)
        }

        function test_error_that_gains_focus_thickens() {
            field.errorText = "Érvénytelen e-mail cím"
            tryCompare(field.field.background.border, "width", 1.0)
            mouseClick(field.field)
            verify(field.field.activeFocus)
            tryCompare(field.field.background.border, "width", 1.6)
            verify(sameColor(field.field.background.border.color, Theme.components.inputOutlineFocusedError))
        }

        function test_error_text_under_the_field() {
            field.errorText = "Érvénytelen e-mail cím"
            const helper = findChild(field, "helperText")
            verify(helper)
            verify(helper.visible)
            compare(helper.text, "Érvénytelen e-mail cím")
            verify(sameColor(helper.color, Theme.colors.error))
            verify(helper.mapToItem(root, 0, 0).y >= field.field.mapToItem(root, 0, field.field.height).y,
                   "below the field")
            const heightWithError = field.height
            field.errorText = ""
            verify(!helper.visible)
            verify(field.height < heightWithError, "the error takes room only while shown")
        }

        // A message from the backend is shown as written, never read as markup.
        function test_error_text_is_plain() {
            const message = '<b>foglalt</b> <img src="x.png">'
            field.errorText = message
            const helper = findChild(field, "helperText")
            compare(helper.text, message)
            compare(helper.textFormat, Text.PlainText)
            field.errorText = ""
        }

        function test_inner_spacing_is_16() {
            compare(field.field.leftPadding, 16)
            compare(field.field.rightPadding, 16)
            compare(field.field.topPadding, 16)
            compare(field.field.bottomPadding, 16)
            verify(password.field.rightPadding > 16 + toggle.width - 1, "room for the trailing toggle")
        }

        function test_typing_and_accept() {
            const spy = createTemporaryObject(signalSpy, root, { target: field, signalName: "accepted" })
            mouseClick(field.field)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(field.text, "ab")
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
        }

        function test_password_echo_and_toggle() {
            compare(password.field.echoMode, TextInput.Password)
            compare(password.field.displayText, "\u2022\u2022\u2022\u2022\u2022")
            // Tab goes field -> toggle; Space on the toggle reveals
            password.field.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(toggle.activeFocus)
            keyClick(Qt.Key_Space)
            verify(password.passwordVisible)
            compare(password.field.echoMode, TextInput.Normal)
            compare(password.field.displayText, "titok")
            compare(password.text, "titok")
            // and by mouse, on the icon inside the field
            mouseClick(toggle)
            verify(!password.passwordVisible)
            compare(password.field.echoMode, TextInput.Password)
        }

        Component { id: signalSpy; SignalSpy {} }
    }
}
