// The image picker's file dialog. Loaded on first use: the dialogs module costs
// start-up time and memory that the first frame does not need.
import QtQuick
import QtQuick.Dialogs
import Veltrin.App

FileDialog {
    id: dialog
    title: "Kép kiválasztása"
    fileMode: FileDialog.OpenFile
    nameFilters: App.imagePicker ? App.imagePicker.nameFilters : []
    currentFolder: App.imagePicker ? App.imagePicker.startFolder : ""
    onAccepted: App.imagePicker.accept(selectedFile)
    onRejected: App.imagePicker.reject()
    // Loaded by the first request, which it answers at once.
    Component.onCompleted: open()

    Connections {
        target: App.imagePicker
        ignoreUnknownSignals: true
        function onOpenRequested() { dialog.open() }
    }
}
