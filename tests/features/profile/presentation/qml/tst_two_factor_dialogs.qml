import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

// The two-factor dialogs in a window, driven by mouse and keys.
Item {
    id: root
    width: 900
    height: 800

    SnackbarHost { id: snacks; anchors.fill: parent }
    TwoFactorDialogs { id: openers; snackHost: snacks }

    readonly property string uri: "otpauth://totp/VeltrinCRM:anna%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=VeltrinCRM"

    TestCase {
        name: "TwoFactorDialogs"
        when: windowShown

        property var results: []
        function record(result) { results.push(result) }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function init() {
            results = []
            verify(Backend.settle())
            verify(Backend.signIn("Kovács Anna", "anna@example.com"))
            Backend.clearRequests()
            Backend.answer("POST", "/auth/2fa/setup", 200,
                           JSON.stringify({ secret: "JBSWY3DPEHPK3PXP", otpauth_uri: root.uri }))
        }
        function cleanup() {
            if (openers.current) openers.current.close()
            tryVerify(() => openers.current === null)
            snacks.hideCurrent()
            Backend.signOut()
        }
        function openSetup() {
            const dialog = openers.showTwoFactorSetupDialog(record)
            verify(dialog)
            tryCompare(dialog, "opened", true)
            tryCompare(dialog.model, "stage", TwoFactorSetupModel.Ready)
            waitForRendering(dialog.contentItem)
            return dialog
        }
        function type(text) {
            for (const c of text) keyClick(c)
        }

        function test_setUpToTheRecoveryCodes() {
            Backend.answer("POST", "/auth/2fa/enable", 200, JSON.stringify({ recovery_codes: ["aaaa-1111", "bbbb-2222"] }))
            const dialog = openSetup()
            compare(child(dialog.contentItem, "qrCode").text, root.uri)
            // shown in groups of four, breaking only between them
            compare(child(dialog.contentItem, "secretText").text, "JBSW Y3DP EHPK 3PXP")
            const field = child(dialog.contentItem, "setupCodeField")
            verify(field.field.activeFocus, "the code field takes the keys")
            type("12345678")
            compare(field.text, "123456")
            mouseClick(child(dialog.contentItem, "enableButton"))
            tryCompare(dialog.model, "stage", TwoFactorSetupModel.RecoveryCodes)
            compare(JSON.parse(Backend.lastBody("/auth/2fa/enable")).code, "123456")
            const view = child(dialog.contentItem, "recoveryCodesView")
            compare(view.visible, true)
            compare(child(dialog.contentItem, "setupShell").visible, false)
            compare(view.codes.length, 2)
            // a tap beside it does not close it
            mouseClick(root, 5, 5)
            wait(50)
            compare(dialog.opened, true)
            snacks.showMessage("Előző")
            mouseClick(child(view, "copyCodesButton"))
            compare(snacks.currentText, "Előző")
            compare(snacks.pendingCount, 1)
            mouseClick(child(view, "codesSavedButton"))
            tryCompare(this, "results", [true])
        }

        function test_shortCodeAndRefusedCode() {
            Backend.answer("POST", "/auth/2fa/enable", 400, JSON.stringify({ detail: "Hibás kód." }))
            const dialog = openSetup()
            const field = child(dialog.contentItem, "setupCodeField")
            type(" 12345")
            mouseClick(child(dialog.contentItem, "enableButton"))
            compare(child(dialog.contentItem, "setupErrorText").message, "Add meg a 6 jegyű kódot.")
            compare(child(dialog.contentItem, "setupErrorText").visible, true)
            compare(Backend.requestCount("/auth/2fa/enable"), 0)
            field.text = "654321"
            mouseClick(child(dialog.contentItem, "enableButton"))
            tryCompare(child(dialog.contentItem, "setupErrorText"), "message", "Hibás kód.")
            compare(field.text, "654321")
            compare(child(dialog.contentItem, "qrCode").text, root.uri)
            compare(Backend.requestCount("/auth/2fa/setup"), 1)
            mouseClick(child(dialog.contentItem, "cancelSetupButton"))
            tryCompare(this, "results", [false])
        }

        // Enter in the code field submits in both dialogs; a refused code
        // leaves the focus in the field, and its message goes once the code
        // is edited. Retyped and Enter again, it goes through.
        function test_enterSubmitsAndTheErrorClearsOnEdit_data() {
            return [
                { tag: "set-up, Return", dialog: "setup", key: Qt.Key_Return },
                { tag: "set-up, Enter", dialog: "setup", key: Qt.Key_Enter },
                { tag: "disable, Return", dialog: "disable", key: Qt.Key_Return },
                { tag: "disable, Enter", dialog: "disable", key: Qt.Key_Enter },
            ]
        }
        function test_enterSubmitsAndTheErrorClearsOnEdit(data) {
            const setup = data.dialog === "setup"
            const path = setup ? "/auth/2fa/enable" : "/auth/2fa/disable"
            Backend.answer("POST", path, 400, JSON.stringify({ detail: "Hibás kód." }))
            let dialog
            if (setup) {
                dialog = openSetup()
            } else {
                dialog = openers.showTwoFactorDisableDialog(record)
                tryCompare(dialog, "opened", true)
                waitForRendering(dialog.contentItem)
            }
            const field = child(dialog.contentItem, setup ? "setupCodeField" : "disableCodeField")
            const error = child(dialog.contentItem, setup ? "setupErrorText" : "disableErrorText")
            verify(field.field.activeFocus)
            type("12345")
            keyClick(data.key)
            compare(error.message, "Add meg a 6 jegyű kódot.")
            verify(field.field.activeFocus)
            type("6")
            compare(error.visible, false) // edited: the message went
            keyClick(data.key)
            tryVerify(() => Backend.requestCount(path) === 1)
            tryCompare(error, "message", "Hibás kód.")
            tryVerify(() => field.field.activeFocus, 1000, "back in the code field")
            compare(field.text, "123456")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            type("65")
            compare(error.visible, false)
            compare(error.message, "")
            type("4321")
            Backend.answer("POST", path, 200, setup ? JSON.stringify({ recovery_codes: ["aaaa-1111"] }) : "{}")
            keyClick(data.key)
            tryVerify(() => Backend.requestCount(path) === 2)
            compare(JSON.parse(Backend.lastBody(path)).code, "654321")
            if (setup) {
                tryCompare(dialog.model, "stage", TwoFactorSetupModel.RecoveryCodes)
                mouseClick(child(dialog.contentItem, "codesSavedButton"))
            }
            tryCompare(this, "results", [true])
        }

        // The set-up could not start: the reason, and "Bezárás" completing with false.
        function test_failedSetupHasAWayOut() {
            Backend.answer("POST", "/auth/2fa/setup", 500, JSON.stringify({ detail: "Szerverhiba." }))
            const dialog = openers.showTwoFactorSetupDialog(record)
            tryCompare(dialog.model, "stage", TwoFactorSetupModel.Failed)
            tryCompare(dialog, "opened", true)
            compare(child(dialog.contentItem, "setupFailedText").text, "Szerverhiba.")
            keyClick(Qt.Key_Escape)
            mouseClick(root, 5, 5)
            wait(50)
            compare(dialog.opened, true)
            mouseClick(child(dialog.contentItem, "closeFailedButton"))
            tryCompare(this, "results", [false])
        }

        function test_copyTheKey() {
            const dialog = openSetup()
            mouseClick(child(dialog.contentItem, "copySecretButton"))
            tryCompare(snacks, "currentText", "Kulcs a vágólapra másolva.")
        }

        function test_disable_data() {
            return [
                { tag: "switched off", status: 200, action: "submit", result: true },
                { tag: "cancelled", status: 200, action: "cancel", result: false },
                { tag: "tapped beside it", status: 200, action: "outside", result: undefined },
            ]
        }
        function test_disable(data) {
            Backend.answer("POST", "/auth/2fa/disable", data.status, "{}")
            const dialog = openers.showTwoFactorDisableDialog(record)
            tryCompare(dialog, "opened", true)
            waitForRendering(dialog.contentItem)
            if (data.action === "submit") {
                type("123456")
                mouseClick(child(dialog.contentItem, "disableButton"))
            } else if (data.action === "cancel") {
                mouseClick(child(dialog.contentItem, "cancelDisableButton"))
            } else {
                mouseClick(root, 5, 5)
            }
            tryCompare(this, "results", [data.result])
            compare(Backend.requestCount("/auth/2fa/disable"), data.action === "submit" ? 1 : 0)
        }

        function test_disableRefused() {
            Backend.answer("POST", "/auth/2fa/disable", 400, JSON.stringify({ detail: "Hibás kód." }))
            const dialog = openers.showTwoFactorDisableDialog(record)
            tryCompare(dialog, "opened", true)
            type("12345")
            mouseClick(child(dialog.contentItem, "disableButton"))
            compare(child(dialog.contentItem, "disableErrorText").message, "Add meg a 6 jegyű kódot.")
            mouseClick(child(dialog.contentItem, "disableCodeField"))
            type("6")
            mouseClick(child(dialog.contentItem, "disableButton"))
            tryCompare(child(dialog.contentItem, "disableErrorText"), "message", "Hibás kód.")
            compare(dialog.opened, true)
            compare(results, [])
        }
    }
}
