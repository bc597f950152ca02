// InlineError: an error text inside a dialog, size 13, in the fixed error
// colour of both themes.
//   message
import QtQuick
import Veltrin.Theme

Text {
    property string message: ""
    text: message
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: "#FFE5484D"
    font.family: Theme.fonts.bodySmall.family
    font.pixelSize: 13
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
}
