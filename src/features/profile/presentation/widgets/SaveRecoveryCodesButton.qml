// SaveRecoveryCodesButton: "Mentés fájlba" of the recovery codes. The save
// panel proposes veltrincrm-tartalek-kodok.txt in the documents folder; the file
// holds the account's address and the date, then the codes one per line, and
// only its owner may read it. The outcome comes out as snack(message) for the
// view's snack bar.
//   codes:  the codes, in the order shown
//   saver:  the view-model (RecoveryCodesSaver)
//   signal snack(string message)
import QtQuick
import Veltrin.Theme
import Veltrin.Profile

OutlinedButton {
    id: button
    property var codes: []
    readonly property alias saver: saver
    signal snack(string message)

    text: "Mentés fájlba"
    Accessible.name: text
    iconName: "save"
    enabled: !saver.busy
    onClicked: saver.save()

    RecoveryCodesSaver {
        id: saver
        services: ProfileServices
        codes: button.codes
        onSnack: (message) => button.snack(message)
    }

    // The dialogs module is loaded on first use only.
    Loader {
        id: panel
        objectName: "savePanelLoader"
        active: false
        source: "SaveFileDialog.qml"
        // no panel to choose in: the save ends with its failure message
        onStatusChanged: if (status === Loader.Error && saver.panel) saver.panel.panelLost()
    }

    // The first request loads the panel, which opens itself and answers later ones.
    Connections {
        target: saver.panel
        ignoreUnknownSignals: true
        function onOpenRequested(proposedFile) {
            if (panel.status === Loader.Error) {
                saver.panel.panelLost()
            } else if (!panel.item) {
                panel.setSource(panel.source, { picker: saver.panel, firstFile: proposedFile })
                panel.active = true
            }
        }
    }
}
