// AppIcon: one Material Icons glyph, drawn by its ligature name ("visibility",
// "arrow_back", ...).
//   name:     ligature name of the icon
//   size:     glyph size in pixels (24 by default, the MD3 icon size)
//   color:    Theme.components.iconColor unless set
//   outlined: use the outlined icon set instead of the filled one
// Decorative: hidden from assistive technology unless `Accessible.name` is set
// on it (icon-only buttons name themselves instead).
import QtQuick
import Veltrin.Theme

Text {
    id: icon
    property string name: ""
    property real size: Theme.sizes.iconMd
    property bool outlined: false

    text: name
    color: Theme.components.iconColor
    font.family: outlined ? Theme.fonts.iconOutlinedFamily : Theme.fonts.iconFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    renderType: Text.QtRendering
    Accessible.ignored: Accessible.name === ""
}
