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

    // A panel that does not show, or closes without an answer, ends the pick
    // (an answer given meanwhile wins: the picker takes only the first). On
    // the next turn: a closing panel reports its answer after it hides.
    function show() {
        open()
        App.fitFilePanel(dialog)
        shownCheck.restart()
    }
    function checkShown() { if (!dialog.visible && App.imagePicker) App.imagePicker.panelLost() }
    onVisibleChanged: if (!visible) shownCheck.restart()
    Component.onDestruction: if (App.imagePicker) App.imagePicker.panelLost()
    // Loaded by the first request, which it answers at once.
    Component.onCompleted: show()

    Connections {
        target: App.imagePicker
        ignoreUnknownSignals: true
        function onOpenRequested() { dialog.show() }
    }

    // the next turn of the event loop, once
    Timer {
        id: shownCheck
        interval: 0
        onTriggered: dialog.checkShown()
    }
}
