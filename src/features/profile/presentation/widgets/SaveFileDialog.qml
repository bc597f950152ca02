// The save panel behind SaveRecoveryCodesButton; answers `picker` (a
// FileDialogSavePicker) with the chosen file or a cancel.
import QtQuick
import QtQuick.Dialogs
import Veltrin.Auth
import Veltrin.Profile

FileDialog {
    property var picker: null

    objectName: "saveFileDialog"
    title: "Mentés fájlba"
    fileMode: FileDialog.SaveFile
    nameFilters: ["Szövegfájl (*.txt)"]

    function openFor(proposedFile) {
        selectedFile = proposedFile
        open()
    }

    onAccepted: if (picker) picker.accept(selectedFile)
    onRejected: if (picker) picker.reject()
}
