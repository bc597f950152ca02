// The save panel behind SaveRecoveryCodesButton; answers `picker` (a
// FileDialogSavePicker) with the chosen file or a cancel.
import QtQuick
import QtQuick.Dialogs
import Veltrin.Profile

FileDialog {
    id: dialog
    required property FileDialogSavePicker picker
    // the file the request that loaded the panel proposed
    required property url firstFile

    objectName: "saveFileDialog"
    title: "Mentés fájlba"
    fileMode: FileDialog.SaveFile
    nameFilters: ["Szövegfájl (*.txt)"]

    function openFor(proposedFile) {
        selectedFile = proposedFile
        open()
    }

    onAccepted: picker.accept(selectedFile)
    onRejected: picker.reject()
    Component.onCompleted: openFor(firstFile)

    Connections {
        target: dialog.picker
        function onOpenRequested(proposedFile) { dialog.openFor(proposedFile) }
    }
}
