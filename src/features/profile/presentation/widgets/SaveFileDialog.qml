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
    acceptLabel: "Mentés"
    rejectLabel: "Mégse"

    function openFor(proposedFile) {
        currentFolder = picker ? picker.folderOf(proposedFile) : currentFolder
        selectedFile = proposedFile
        open()
        if (picker) picker.fitPanel(dialog)
        Qt.callLater(dialog.checkShown)
    }

    // moving up or into a folder keeps the name typed, not the folder's
    onSelectedFileChanged: if (picker && visible) {
        const kept = picker.keepName(selectedFile)
        if (kept.toString() !== selectedFile.toString()) selectedFile = kept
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
