// BrandMark: the logo (36 px high) and the product name, as wide as its content.
import QtQuick
import Veltrin.Theme

Row {
    id: mark
    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: "VeltrinCRM"

    Image {
        id: logo
        source: "qrc:/assets/branding/logo_transparent.png"
        height: 36
        width: implicitHeight > 0 ? height * implicitWidth / implicitHeight : height
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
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
