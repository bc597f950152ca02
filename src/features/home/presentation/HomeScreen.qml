// HomeScreen at /: the greeting of the signed-in user, the avatar button to the
// profile and the sign-out button.
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Veltrin.Theme
import Veltrin.Controls
import Veltrin.Core

FocusScope {
    id: page
    objectName: "homeScreen"
    readonly property alias model: home

    HomeViewModel { id: home }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "VeltrinCRM"

        T.Button {
            id: avatarButton
            objectName: "avatarButton"
            width: 40
            height: 40
            focus: true
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.name: "Profil"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: home.openProfile()

            contentItem: Item {
                Rectangle {
                    id: circle
                    objectName: "avatarCircle"
                    width: 30
                    height: 30
                    radius: 15
                    anchors.centerIn: parent
                    color: Theme.palette.primary

                    Image {
                        id: picture
                        objectName: "avatarImage"
                        anchors.fill: parent
                        source: home.avatarSource
                        readonly property bool present: source.toString() !== ""
                        visible: false // drawn through the round mask below
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 90
                        sourceSize.height: 90
                        asynchronous: true
                        smooth: true
                    }
                    Rectangle {
                        id: roundMask
                        anchors.fill: parent
                        radius: 15
                        visible: false
                    }
                    OpacityMask {
                        objectName: "avatarPicture"
                        anchors.fill: parent
                        source: picture
                        maskSource: roundMask
                        visible: picture.present
                    }
                    Text {
                        objectName: "avatarInitials"
                        anchors.centerIn: parent
                        visible: !picture.present
                        text: home.initials
                        color: "#FFFFFFFF"
                        font.family: Theme.fonts.labelLarge.family
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                }
            }
            background: Item {
                StateLayer {
                    anchors.fill: parent
                    radius: width / 2
                    control: avatarButton
                    color: Theme.palette.textPrimary
                }
                FocusRing {
                    shown: avatarButton.visualFocus
                    baseRadius: width / 2
                }
            }

            T.ToolTip {
                parent: avatarButton
                text: "Profil"
                visible: avatarButton.hovered || avatarButton.visualFocus
                delay: avatarButton.visualFocus ? 0 : 500
                x: (avatarButton.width - width) / 2
                y: avatarButton.height + 4
                padding: 8
                topPadding: 4
                bottomPadding: 4
                font: Theme.fonts.bodySmall
                contentItem: Text { text: "Profil"; font: Theme.fonts.bodySmall; color: Theme.colors.inverseOnSurface }
                background: Rectangle { radius: 4; color: Theme.colors.inverseSurface }
            }
        }
        IconButton {
            objectName: "signOutButton"
            iconName: "logout"
            toolTip: "Kijelentkezés"
            color: Theme.palette.textPrimary
            onClicked: home.signOut()
        }
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Column {
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 48)
            spacing: 0

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "check_circle"
                size: 64
                color: Theme.palette.primary
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "greeting"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: home.greeting
                font: Theme.fonts.headlineSmall
                color: Theme.palette.textPrimary
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "placeholderText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Sikeres bejelentkezés. Ide kerül a CRM dashboard\n(ügyfelek, üzletek, feladatok) a következő sub-projectben."
                font: Theme.fonts.bodyMedium
                color: Theme.palette.textMuted
                wrapMode: Text.Wrap
            }
        }
    }
}
