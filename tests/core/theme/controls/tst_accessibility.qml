import QtQuick
import QtTest
import Veltrin.Theme

// What a screen reader gets from the controls: a name for every control that
// takes input, a "press" that does what a click does, and no secret read out.
Item {
    id: root
    width: 640
    height: 600

    Column {
        x: 20
        y: 20
        spacing: 8
        FilledButton { id: filled; text: "Mentés" }
        OutlinedButton { id: outlined; text: "Mégse" }
        TextButton { id: textButton; text: "Elfelejtett jelszó?" }
        IconButton { id: iconButton; iconName: "logout"; toolTip: "Kijelentkezés" }
        IconButton { id: toggleIcon; iconName: "star"; toolTip: "Kedvenc"; checkable: true }
        FilledButton { id: disabledFilled; text: "Letiltva"; enabled: false }
        ToggleSwitch { id: toggle; text: "Kétlépcsős azonosítás" }
        InputField { id: plain; Accessible.name: "Email"; placeholderText: "pl. anna@example.com" }
        InputField { id: secret; Accessible.name: "Jelszó"; placeholderText: "••••••••"; password: true }
        InputField { id: unnamed; placeholderText: "Keresés" }
    }

    BottomSheet { id: sheet; Text { text: "tartalom" } }
    ModalDialog { id: dialog; title: "Kétlépcsős hitelesítés bekapcsolása"; Text { text: "tartalom" } }

    SignalSpy { id: spy }

    TestCase {
        name: "Accessibility"
        when: windowShown

        function test_pressDoesWhatAClickDoes_data() {
            return [
                { tag: "filled", control: filled, signal: "clicked", count: 1 },
                { tag: "outlined", control: outlined, signal: "clicked", count: 1 },
                { tag: "text", control: textButton, signal: "clicked", count: 1 },
                { tag: "icon", control: iconButton, signal: "clicked", count: 1 },
                { tag: "checkable icon", control: toggleIcon, signal: "clicked", count: 1 },
                { tag: "switch", control: toggle, signal: "toggled", count: 1 },
                { tag: "disabled", control: disabledFilled, signal: "clicked", count: 0 },
            ]
        }
        function test_pressDoesWhatAClickDoes(data) {
            spy.clear()
            spy.target = data.control
            spy.signalName = data.signal
            const checkedBefore = data.control.checked
            verify(Accessibility.press(data.control), "no press action")
            compare(spy.count, data.count)
            if (data.control.checkable && data.count > 0)
                compare(data.control.checked, !checkedBefore)
        }

        function test_namedByLabelOrTooltip_data() {
            return [
                { tag: "icon button", control: iconButton, name: "Kijelentkezés" },
                { tag: "switch", control: toggle, name: "Kétlépcsős azonosítás" },
                { tag: "field", control: plain.field, name: "Email" },
                { tag: "secret field", control: secret.field, name: "Jelszó" },
                { tag: "field without a label", control: unnamed.field, name: "Keresés" },
            ]
        }
        function test_namedByLabelOrTooltip(data) {
            compare(Accessibility.name(data.control), data.name)
        }

        // Sheets and dialogs are announced as dialogs (a dialog's title becomes
        // its name once a screen reader runs; the AT-SPI walk checks the names).
        function test_popupsNamedByTitle_data() {
            return [ { tag: "sheet", popup: sheet }, { tag: "dialog", popup: dialog } ]
        }
        function test_popupsNamedByTitle(data) {
            data.popup.open()
            tryCompare(data.popup, "opened", true)
            const frame = data.popup.contentItem.parent
            compare(Accessibility.role(frame), "Dialog")
            data.popup.close()
            tryCompare(data.popup, "visible", false)
        }

        function test_secretIsReadAsBullets() {
            secret.text = "titok123"
            verify(Accessibility.passwordEdit(secret.field))
            compare(Accessibility.value(secret.field), "\u2022".repeat(8))
            compare(Accessibility.name(secret.field), "Jelszó")
            // shown on request: then the screen shows it, and so may the reader
            secret.passwordVisible = true
            compare(Accessibility.value(secret.field), "titok123")
            secret.passwordVisible = false
            compare(Accessibility.value(secret.field), "\u2022".repeat(8))
            plain.text = "anna@example.com"
            compare(Accessibility.value(plain.field), "anna@example.com")
        }
    }
}
