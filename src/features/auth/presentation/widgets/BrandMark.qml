// BrandMark: the logo (36 px high, square) and the product name, as wide as its content.
import QtQuick
import Veltrin.Theme

Row {
    id: mark
    spacing: Theme.spacing.md
    Accessible.role: Accessible.StaticText
    Accessible.name: "VeltrinCRM"

    // drawn from vectors at the screen's pixel density
    BrandLogo {
        id: logo
        objectName: "brandLogo"
        height: Theme.sizes.brandLogo
        width: Theme.sizes.brandLogo
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
    Text {
        text: "VeltrinCRM"
        font: Theme.fonts.titleLarge
        color: Theme.palette.textPrimary
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
}
