// UserAvatar: the round avatar of the signed-in user (home's profile button,
// the profile header). The picture comes already round from the avatar image
// provider, so no mask effect is needed and it draws on every backend.
//   diameter:         size of the circle
//   fill:             circle colour behind the initials
//   initials:         text shown when there is no picture
//   initialsPixelSize
//   initialsWhileExpected: also show the initials while a picture is expected
//                     but not (or not yet) shown, e.g. an address that fails;
//                     false by default: with a picture expected nothing is
//                     written on the circle
//   source / expected: the picture (ProfileServices.avatarPicture unless given)
//   pictureShown (read-only): a picture fills the circle
import QtQuick
import Veltrin.Theme
import Veltrin.Profile

Item {
    id: avatar
    property real diameter: Theme.sizes.avatar
    property color fill: Theme.fixed.brand
    property string initials: ""
    property real initialsPixelSize: Theme.textSizes.xxxl
    property bool initialsWhileExpected: false
    property url source: ProfileServices.avatarPicture ? ProfileServices.avatarPicture.source : ""
    property bool expected: ProfileServices.avatarPicture ? ProfileServices.avatarPicture.expected : false
    readonly property bool pictureShown: picture.status === Image.Ready && String(picture.source) !== ""

    implicitWidth: diameter
    implicitHeight: diameter

    Rectangle {
        objectName: "avatarCircle"
        anchors.fill: parent
        radius: width / 2
        // behind a picture the fill would fringe its antialiased edge
        color: avatar.pictureShown ? "transparent" : avatar.fill
    }
    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        source: avatar.source
        visible: avatar.pictureShown
        // three device pixels per logical one: sharp at any common scale
        sourceSize.width: Math.ceil(avatar.diameter * 3)
        sourceSize.height: Math.ceil(avatar.diameter * 3)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        mipmap: true
    }
    Text {
        objectName: "avatarInitials"
        anchors.centerIn: parent
        visible: !avatar.pictureShown && (avatar.initialsWhileExpected || !avatar.expected)
        text: avatar.initials
        textFormat: Text.PlainText
        color: Theme.fixed.onBrand
        font.family: Theme.fonts.labelLarge.family
        font.pixelSize: avatar.initialsPixelSize
        font.weight: Font.Bold
        Accessible.ignored: true
    }
}
