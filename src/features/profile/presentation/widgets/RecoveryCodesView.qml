// RecoveryCodesView: the last screen of the set-up dialog: the one-time
// recovery codes in a box, a button copying them all, one saving them to a
// file, and the one way out.
//   codes, monospaceFamily
//   signals copyAll(), done(), snack(message) (the outcome of saving to a file)
pragma ComponentBehavior: Bound

import QtQuick
import Veltrin.Theme
import Veltrin.Profile

DialogShell {
    id: view
    property var codes: []
    property string monospaceFamily: "monospace"
    readonly property string intro: "Mentsd el ezeket biztonságos helyre. Ha elveszíted a telefonod, ezekkel tudsz belépni. Minden kód csak egyszer használható."
    signal copyAll()
    signal done()
    signal snack(string message)

    title: "Tartalék kódok"

    Text {
        width: parent.width
        text: view.intro
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font: Theme.fonts.bodySmall
        color: Theme.palette.textMuted
    }

    Rectangle {
        objectName: "recoveryCodesBox"
        width: parent.width
        height: codeFlow.implicitHeight + 32
        radius: 12
        color: Theme.palette.background
        border.width: 1
        border.color: Theme.palette.border

        // centred, wrapping lines: 16 px apart side by side (10 of spacing and
        // 3 of padding on either side of each code), 10 between lines
        Flow {
            id: codeFlow
            x: 16 + Math.max(0, (parent.width - 32 - widest) / 2)
            y: 16
            width: Math.min(parent.width - 32, widest)
            spacing: Theme.spacing.smPlus
            readonly property real widest: {
                // the width a full line of codes takes, so the lines sit centred
                let total = 0
                for (let i = 0; i < repeater.count; ++i) {
                    const item = repeater.itemAt(i)
                    if (!item) continue
                    const next = total + (total > 0 ? 10 : 0) + item.implicitWidth
                    if (next > parent.width - 32) break
                    total = next
                }
                return Math.max(1, total)
            }
            Repeater {
                id: repeater
                model: view.codes
                Text {
                    required property string modelData
                    objectName: "recoveryCode"
                    text: modelData
                    textFormat: Text.PlainText
                    // each code is reached and read on its own
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.family: view.monospaceFamily
                    font.pixelSize: Theme.textSizes.lg
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                    leftPadding: 3
                    rightPadding: 3
                }
            }
        }
    }

    OutlinedButton {
        objectName: "copyCodesButton"
        width: parent.width
        text: "Összes másolása"
        iconName: "content_copy"
        onClicked: view.copyAll()
    }
    SaveRecoveryCodesButton {
        objectName: "saveCodesButton"
        width: parent.width
        codes: view.codes
        onSnack: (message) => view.snack(message)
    }
    FilledButton {
        objectName: "codesSavedButton"
        width: parent.width
        text: "Elmentettem, kész"
        onClicked: view.done()
    }
}
