// LoadingButton: the filled primary button of a form. While `loading` it is
// disabled and shows a white 22 x 22 spinner (stroke 2.4) instead of its label.
//   label, loading
//   signal activated(): pressed (mouse, Space, Enter) while not loading
import QtQuick
import Veltrin.Controls

FilledButton {
    id: button
    property string label: ""
    property bool loading: false
    signal activated()

    text: loading ? "" : label
    enabled: !loading
    Accessible.name: label
    onClicked: if (!loading) activated()

    ProgressRing {
        anchors.centerIn: parent
        width: 22
        height: 22
        strokeWidth: 2.4
        color: "#FFFFFFFF"
        visible: button.loading
        running: button.loading
    }
}
