// ErrorBanner: a failure inside a sheet, under its title: an error-outline
// icon and the message (wrapping), on the fixed danger colour at 8 % with a
// 1 px border of it at 40 %, the same in both themes.
//   message: the text (plain text: it may carry the backend's words)
import QtQuick
import Veltrin.Theme

Rectangle {
    id: banner
    property string message: ""
    readonly property color tone: "#FFE5484D"

    implicitWidth: 320
    implicitHeight: Math.max(icon.height, text.implicitHeight) + 24
    radius: 10
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.40)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    AppIcon {
        id: icon
        objectName: "bannerIcon"
        x: 12
        y: 12
        name: "error_outline"
        size: 20
        color: banner.tone
    }
    Text {
        id: text
        objectName: "bannerText"
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12 + Math.max(0, (icon.height - Math.min(implicitHeight, lineHeight)) / 2)
        text: banner.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.fonts.bodyMedium
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lineHeights.bodyMedium
        color: banner.tone
        Accessible.ignored: true
    }
}
