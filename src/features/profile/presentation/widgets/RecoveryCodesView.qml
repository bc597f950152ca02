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
        height: codeLines.implicitHeight + 2 * Theme.spacing.lg
        radius: Theme.shape.md
        color: Theme.palette.background
        border.width: Theme.stroke.hairline
        border.color: Theme.palette.border

        // centred, wrapping lines, the last one too: 16 px apart side by side,
        // 10 between lines
        TextMetrics {
            id: codeMetrics
            font.family: view.monospaceFamily
            font.pixelSize: Theme.textSizes.lg
            font.weight: Font.DemiBold
            text: view.codes.reduce((a, b) => b.length > a.length ? b : a, "")
        }
        Column {
            id: codeLines
            objectName: "recoveryCodeLines"
            x: Theme.spacing.lg
            y: Theme.spacing.lg
            width: parent.width - 2 * Theme.spacing.lg
            spacing: Theme.spacing.smPlus
            // as many codes on a line as fit; the codes share one width (fixed pitch)
            readonly property int perLine: Math.max(1, Math.floor((width + Theme.spacing.lg)
                                                                  / (codeMetrics.advanceWidth + Theme.spacing.lg)))
            readonly property var lines: {
                const out = []
                for (let i = 0; i < view.codes.length; i += perLine) out.push(view.codes.slice(i, i + perLine))
                return out
            }
            Repeater {
                model: codeLines.lines
                Row {
                    id: line
                    required property var modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Theme.spacing.lg
                    Repeater {
                        model: line.modelData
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
                        }
                    }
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
