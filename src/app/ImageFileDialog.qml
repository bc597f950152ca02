// The image picker's file dialog. Loaded on first use: the dialogs module costs
// start-up time and memory that the first frame does not need.
import QtQuick
import QtQuick.Dialogs
import Veltrin.App

FileDialog {
    title: "Kép kiválasztása"
    fileMode: FileDialog.OpenFile
    nameFilters: App.imagePicker ? App.imagePicker.nameFilters : []
    currentFolder: App.imagePicker ? App.imagePicker.startFolder : ""
    onAccepted: App.imagePicker.accept(selectedFile)
    onRejected: App.imagePicker.reject()
}
