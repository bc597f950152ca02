// Experiment: the baseline plus a FileDialog, as the app's root declares one.
import QtQuick
import QtQuick.Dialogs

Window {
    width: 1280
    height: 800
    visible: true
    title: "VeltrinCRM"
    color: "#FFFFFF"

    Text {
        anchors.centerIn: parent
        text: "VeltrinCRM"
        font.pixelSize: 22
    }

    FileDialog {
        title: "Kép kiválasztása"
    }
}
