// LoadingButton: the filled primary button of a form. While `loading` it
// ignores presses and shows a white 22 x 22 spinner (stroke 2.4) instead of its
// label. It keeps the enabled container colour meanwhile: the white ring on
// the disabled container would hardly show in the light theme.
//   label, loading
//   signal activated(): pressed (mouse, Space, Enter) while not loading
import QtQuick
import Veltrin.Theme

FilledButton {
    id: button
    property string label: ""
    property bool loading: false
    signal activated()

    text: loading ? "" : label
    Accessible.name: label
    Accessible.description: loading ? "Folyamatban" : ""
    hoverEnabled: !loading
    onClicked: if (!loading) activated()

    // takes the presses while loading, so no press highlight shows either
    MouseArea {
        objectName: "busyShield"
        anchors.fill: parent
        enabled: button.loading
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.BusyCursor
    }

    ProgressRing {
        anchors.centerIn: parent
        width: Theme.sizes.spinnerXs
        height: Theme.sizes.spinnerXs
        strokeWidth: Theme.stroke.spinner
        color: Theme.fixed.onBrand
        visible: button.loading
        running: button.loading
    }
}
