// The bench's baseline: the app window's size and title, one text.
import QtQuick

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
}
