// Experiment: the baseline plus the Controls import and a StackView, as the app's root has.
import QtQuick
import QtQuick.Controls.Basic

Window {
    width: 1280
    height: 800
    visible: true
    title: "VeltrinCRM"
    color: "#FFFFFF"

    StackView {
        anchors.fill: parent
        initialItem: Text {
            text: "VeltrinCRM"
            font.pixelSize: 22
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
