// ErrorText: the one control for an error on screen: the message in an error
// colour, as plain text (it may carry the backend's own words), read out as an
// alert. Each place picks the look its screen prescribes:
//   message:  the text
//   tone:     its colour; Theme.colors.error unless the screen keeps a fixed one
//   boxed:    the banner look of the sheets: an error-outline icon before the
//             message, on the tone at 8 % with a 1 px border of it at 40 %,
//             10 px corners, 12 px inside
//   font, lineHeight, padding: as on any Text (bodySmall unless set)
import QtQuick
import Veltrin.Theme

Text {
    id: error
    property string message: ""
    property color tone: Theme.colors.error
    property bool boxed: false
    readonly property int iconSize: Theme.sizes.icon

    // in a box, one short line sits centred beside the icon
    readonly property real _boxInset: Theme.spacing.md
                                      + Math.max(0, (iconSize - Math.min(contentHeight, lineHeight)) / 2)

    text: message
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: tone
    font: Theme.fonts.bodySmall
    leftPadding: boxed ? Theme.spacing.md + iconSize + Theme.spacing.smPlus : padding
    rightPadding: boxed ? Theme.spacing.md : padding
    topPadding: boxed ? _boxInset : padding
    bottomPadding: boxed ? _boxInset : padding
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    Rectangle {
        objectName: "errorBox"
        visible: error.boxed
        z: -1
        anchors.fill: parent
        radius: Theme.shape.smPlus
        color: Qt.alpha(error.tone, 0.08)
        border.width: Theme.stroke.hairline
        border.color: Qt.alpha(error.tone, 0.40)
    }
    AppIcon {
        objectName: "errorIcon"
        visible: error.boxed
        x: Theme.spacing.md
        y: Theme.spacing.md
        name: "error_outline"
        size: error.iconSize
        color: error.tone
    }
}
