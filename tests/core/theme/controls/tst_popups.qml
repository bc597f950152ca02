import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 800
    height: 600

    TextButton { id: opener; x: 10; y: 10; text: "Megnyitás" }

    ModalDialog {
        id: dialog
        title: "Kijelentkezés"
        Text { text: "Biztosan kijelentkezel?" }
        actions: [
            TextButton { id: cancel; text: "Mégse"; onClicked: dialog.close() },
            TextButton { id: confirm; text: "Kijelentkezés" }
        ]
    }

    BottomSheet {
        id: sheet
        Column {
            width: parent.width
            spacing: 8
            Text { text: "Név módosítása" }
            InputField { id: sheetField; width: parent.width }
            FilledButton { id: save; text: "Mentés"; onClicked: sheet.finish(true) }
        }
    }

    SignalSpy { id: finishedSpy; target: sheet; signalName: "finished" }

    TestCase {
        name: "Popups"
        when: windowShown

        function init() {
            finishedSpy.clear()
            dialog.dismissible = true
            sheet.dismissible = true
            sheet.fullHeight = false
        }
        function cleanup() {
            dialog.close()
            sheet.close()
            tryCompare(dialog, "visible", false)
            tryCompare(sheet, "visible", false)
        }
        function openDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }
        function openSheet() {
            sheet.open()
            tryCompare(sheet, "opened", true)
        }

        // ---- dialog ----
        function test_dialog_outside_dismissal_data() {
            return [
                { tag: "dismissible escape", dismissible: true, how: "escape", closes: true },
                { tag: "dismissible tap outside", dismissible: true, how: "tap", closes: true },
                { tag: "non-dismissible escape", dismissible: false, how: "escape", closes: false },
                { tag: "non-dismissible tap outside", dismissible: false, how: "tap", closes: false },
            ]
        }
        function test_dialog_outside_dismissal(data) {
            dialog.dismissible = data.dismissible
            openDialog()
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 5, 5)
            if (data.closes) {
                tryCompare(dialog, "visible", false)
            } else {
                wait(300)
                verify(dialog.visible, "stays open")
            }
        }

        function test_dialog_is_keyboard_operable() {
            opener.forceActiveFocus(Qt.TabFocusReason)
            openDialog()
            verify(dialog.activeFocus, "the dialog takes focus")
            keyClick(Qt.Key_Tab)
            verify(cancel.activeFocus, "Tab reaches the first action")
            keyClick(Qt.Key_Tab)
            verify(confirm.activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(cancel.activeFocus)
            keyClick(Qt.Key_Space)
            tryCompare(dialog, "visible", false)
            tryVerify(() => opener.activeFocus, 1000, "focus goes back to where it was")
        }

        function test_dialog_surface() {
            openDialog()
            compare(dialog.background.color, Theme.components.dialogBackground)
            compare(dialog.background.radius, 28)
            verify(dialog.width >= 280 && dialog.width <= 560)
            compare(dialog.x, Math.round((root.width - dialog.width) / 2))
        }

        // ---- bottom sheet ----
        function test_sheet_dismissals_give_no_value_data() {
            return [
                { tag: "tap outside", how: "tap" },
                { tag: "escape", how: "escape" },
                { tag: "drag down", how: "drag" },
            ]
        }
        function test_sheet_dismissals_give_no_value(data) {
            openSheet()
            if (data.how === "tap")
                mouseClick(root, root.width / 2, 10)
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseDrag(sheet.background, sheet.width / 2, 20, 0, sheet.height * 0.6, Qt.LeftButton,
                          Qt.NoModifier, 30)
            tryCompare(sheet, "visible", false)
            compare(finishedSpy.count, 1)
            compare(finishedSpy.signalArguments[0][0], undefined)
        }

        function test_short_drag_springs_back() {
            openSheet()
            const top = sheet.y
            mouseDrag(sheet.background, sheet.width / 2, 20, 0, 15, Qt.LeftButton, Qt.NoModifier, 30)
            wait(300)
            verify(sheet.visible)
            tryCompare(sheet, "y", top)
            compare(finishedSpy.count, 0)
        }

        function test_sheet_finishes_with_a_value() {
            openSheet()
            mouseClick(save)
            tryCompare(sheet, "visible", false)
            compare(finishedSpy.count, 1)
            compare(finishedSpy.signalArguments[0][0], true)
            // and a later dismissal carries no stale value
            openSheet()
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(finishedSpy.count, 2)
            compare(finishedSpy.signalArguments[1][0], undefined)
        }

        function test_non_dismissible_sheet_stays() {
            sheet.dismissible = false
            openSheet()
            mouseClick(root, root.width / 2, 10)
            keyClick(Qt.Key_Escape)
            mouseDrag(sheet.background, sheet.width / 2, 20, 0, sheet.height * 0.6, Qt.LeftButton,
                      Qt.NoModifier, 30)
            wait(300)
            verify(sheet.visible)
            compare(finishedSpy.count, 0)
        }

        function test_sheet_geometry() {
            openSheet()
            compare(sheet.background.color, Theme.components.sheetBackground)
            verify(sheet.width <= 640)
            compare(sheet.x, Math.round((root.width - sheet.width) / 2))
            tryCompare(sheet, "y", root.height - sheet.height)
            verify(sheet.height < root.height - 72 + 1, "content height, below the top gap")
            sheet.fullHeight = true
            compare(sheet.height, root.height)
            tryCompare(sheet, "y", 0)
        }

        function test_sheet_takes_keyboard_focus() {
            opener.forceActiveFocus(Qt.TabFocusReason)
            openSheet()
            keyClick(Qt.Key_Tab)
            verify(sheetField.field.activeFocus, "Tab reaches the sheet's field")
            keyClick(Qt.Key_Tab)
            verify(save.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "visible", false)
            compare(finishedSpy.signalArguments[0][0], true)
            tryVerify(() => opener.activeFocus, 1000, "focus goes back to where it was")
            verify(opener.visualFocus, "and shows as keyboard focus again")
        }
    }
}
