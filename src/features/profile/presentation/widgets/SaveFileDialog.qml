// The save panel behind SaveRecoveryCodesButton; answers `picker` (a
// FileDialogSavePicker) with the chosen file or a cancel.
import QtQuick
import QtQuick.Dialogs
import Veltrin.Auth
import Veltrin.Profile

FileDialog {
    id: dialog
    property var picker: null

    objectName: "saveFileDialog"
    title: "Mentés fájlba"
    fileMode: FileDialog.SaveFile
    nameFilters: ["Szövegfájl (*.txt)"]

    function openFor(proposedFile) {
        selectedFile = proposedFile
        open()
        Qt.callLater(dialog.checkShown)
    }

    onAccepted: if (picker) picker.accept(selectedFile)
    onRejected: if (picker) picker.reject()

    // A panel that does not show, or closes without an answer, ends the save
    // with its failure message (an answer given meanwhile wins: the picker
    // takes only the first). On the next turn: a closing panel reports its
    // answer after it hides.
    function checkShown() { if (!dialog.visible && dialog.picker) dialog.picker.panelLost() }
    onVisibleChanged: if (!visible) Qt.callLater(dialog.checkShown)
    Component.onDestruction: if (picker) picker.panelLost()
}
