// FineText: one line of plain text at a pixel size that need not be whole
// (Theme.textSizes.xsPlus). QFont resolves every size to whole pixels, so the
// text is laid out at twice the size and drawn at half scale: glyphs and
// advances then match the exact size. Use it like a one-line Text.
//   text, pixelSize (real), family, weight, color, lineHeight (pixels, 0: the font's)
//   label: the inner Text (its font is the doubled one)
import QtQuick
import Veltrin.Theme

Item {
    id: fine
    property string text: ""
    property real pixelSize: Theme.textSizes.xsPlus
    property string family: Theme.fonts.bodySmall.family
    property int weight: Font.Normal
    property color color: Theme.palette.textPrimary
    property real lineHeight: 0
    readonly property alias label: label
    // the inner text's size: twice the wanted one, whole
    readonly property int layoutPixelSize: Math.round(pixelSize * 2)
    readonly property real drawScale: pixelSize / layoutPixelSize

    implicitWidth: label.implicitWidth * drawScale
    implicitHeight: label.implicitHeight * drawScale
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        width: fine.width / fine.drawScale
        scale: fine.drawScale
        transformOrigin: Item.TopLeft
        text: fine.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: fine.family
        font.pixelSize: fine.layoutPixelSize
        font.weight: fine.weight
        lineHeightMode: fine.lineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: fine.lineHeight > 0 ? fine.lineHeight / fine.drawScale : 1
        color: fine.color
        Accessible.ignored: true
    }
}
