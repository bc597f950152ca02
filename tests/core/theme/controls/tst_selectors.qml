import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 640
    height: 520

    Column {
        x: 20
        y: 20
        spacing: 12
        TextButton { id: before; text: "Előtte" }
        ToggleSwitch { id: toggle; text: "Kétlépcsős azonosítás" }
        DropdownSelect { id: dropdown; width: 280; model: ["Rendszer", "Világos", "Sötét"]; currentIndex: 0 }
        SelectableText { id: selectable; width: 300; text: "A7K2-9QXP M3ZD-4RTW" }
        ToggleSwitch { id: disabledToggle; enabled: false }
    }

    SignalSpy { id: toggledSpy; target: toggle; signalName: "toggled" }
    SignalSpy { id: activatedSpy; target: dropdown; signalName: "activated" }

    TestCase {
        name: "Selectors"
        when: windowShown

        function init() {
            toggle.checked = false
            dropdown.currentIndex = 0
            toggledSpy.clear()
            activatedSpy.clear()
            before.forceActiveFocus(Qt.TabFocusReason)
        }
        function cleanup() {
            dropdown.popup.close()
            tryCompare(dropdown.popup, "visible", false)
        }

        function test_switch_keys_data() {
            return [
                { tag: "space", key: Qt.Key_Space },
                { tag: "return", key: Qt.Key_Return },
                { tag: "enter", key: Qt.Key_Enter },
            ]
        }
        function test_switch_keys(data) {
            keyClick(Qt.Key_Tab)
            verify(toggle.activeFocus, "Tab reaches the switch")
            keyClick(data.key)
            verify(toggle.checked)
            compare(toggledSpy.count, 1)
            keyClick(data.key)
            verify(!toggle.checked)
            compare(toggledSpy.count, 2)
        }

        function test_switch_colours_follow_state() {
            const track = toggle.indicator
            compare(track.color, Theme.components.switchTrackOff)
            compare(track.border.width, 2)
            mouseClick(toggle)
            verify(toggle.checked)
            tryCompare(track, "color", Theme.components.switchTrackOn)
            compare(track.border.width, 0)
            compare(track.width, 52)
            compare(track.height, 32)
        }

        function test_disabled_switch_does_not_toggle() {
            mouseClick(disabledToggle)
            verify(!disabledToggle.checked)
            disabledToggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(!disabledToggle.checked)
        }

        function test_dropdown_by_keyboard() {
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(dropdown.activeFocus, "Tab reaches the drop-down")
            keyClick(Qt.Key_Space)
            tryCompare(dropdown.popup, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(dropdown.popup, "visible", false)
            compare(dropdown.currentIndex, 2)
            compare(dropdown.currentText, "Sötét")
            compare(activatedSpy.count, 1)
            // Escape closes without choosing
            keyClick(Qt.Key_Return)
            tryCompare(dropdown.popup, "opened", true)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Escape)
            tryCompare(dropdown.popup, "visible", false)
            compare(dropdown.currentIndex, 2)
            verify(dropdown.activeFocus, "focus stays on the field")
        }

        function test_dropdown_menu_shape() {
            mouseClick(dropdown)
            tryCompare(dropdown.popup, "opened", true)
            compare(dropdown.popup.background.radius, 12)
            compare(dropdown.popup.background.color, Theme.components.menuBackground)
            // the theme's raised surface, as cards and dialogs, in either theme
            verify(Qt.colorEqual(dropdown.popup.background.color, Theme.palette.surface),
                   dropdown.popup.background.color + " vs " + Theme.palette.surface)
            verify(dropdown.popup.y >= dropdown.height, "below the field")
            mouseClick(dropdown.popup.contentItem.itemAtIndex(1))
            tryCompare(dropdown.popup, "visible", false)
            compare(dropdown.currentText, "Világos")
        }

        function test_selectable_text_by_keyboard() {
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(selectable.activeFocus, "Tab reaches the text")
            const ring = findChild(selectable, "focusRing")
            verify(ring.visible, "keyboard focus is shown")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selectable.selectedText, "A7K2-9QXP M3ZD-4RTW")
            keyClick(Qt.Key_X, Qt.ControlModifier)
            compare(selectable.text, "A7K2-9QXP M3ZD-4RTW", "read-only")
            keyClick(Qt.Key_Tab)
            compare(selectable.selectedText, "", "leaving drops the selection")
        }

        function test_selectable_text_by_mouse() {
            mouseDrag(selectable, 1, selectable.height / 2, selectable.width, 0)
            verify(selectable.selectedText.length > 0)
            verify(!findChild(selectable, "focusRing").visible, "no focus ring for the mouse")
        }
    }
}
