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
    acceptLabel: "Mentés"
    rejectLabel: "Mégse"

    function openFor(proposedFile) {
        currentFolder = picker ? picker.folderOf(proposedFile) : currentFolder
        selectedFile = proposedFile
        open()
        if (picker) picker.fitPanel(dialog)
        shownCheck.restart()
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
    onVisibleChanged: if (!visible) shownCheck.restart()
    Component.onDestruction: if (picker) picker.panelLost()
    // Loaded by the first request, which it answers at once.
    Component.onCompleted: openFor(firstFile)

    Connections {
        target: dialog.picker
        function onOpenRequested(proposedFile) { dialog.openFor(proposedFile) }
    }

    // the next turn of the event loop, once
    Timer {
        id: shownCheck
        interval: 0
        onTriggered: dialog.checkShown()
    }
}
