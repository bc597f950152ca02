// HomeScreen at /: the greeting of the signed-in user, the avatar button to the
// profile and the sign-out button.
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme
import Veltrin.Profile
import Veltrin.Home

FocusScope {
    id: page
    objectName: "homeScreen"
    readonly property alias model: home

    HomeViewModel {
        id: home
        auth: ProfileServices.auth
        router: ProfileServices.router
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "VeltrinCRM"

        // the standard icon button (state layer, focus ring, tooltip, accessible
        // press) with the avatar in place of the icon
        IconButton {
            id: avatarButton
            objectName: "avatarButton"
            focus: true
            toolTip: "Profil"
            onClicked: home.openProfile()

            contentItem: Item {
                implicitWidth: Theme.sizes.avatarSm
                implicitHeight: Theme.sizes.avatarSm
                UserAvatar {
                    objectName: "avatar"
                    anchors.centerIn: parent
                    diameter: Theme.sizes.avatarSm
                    fill: Theme.palette.primary
                    initials: home.initials
                    initialsPixelSize: Theme.textSizes.xs
                    // a picture address that does not load leaves the circle empty
                    initialsWhileExpected: false
                }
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

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 2 * Theme.spacing.xxl)
            spacing: 0

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "check_circle"
                size: Theme.sizes.iconXl
                color: Theme.palette.primary
            }
            Text {
                objectName: "greeting"
                Layout.topMargin: Theme.spacing.lg
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: home.greeting
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font: Theme.fonts.headlineSmall
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.headlineSmall
                color: Theme.palette.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "placeholderText"
                Layout.topMargin: Theme.spacing.sm
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Sikeres bejelentkezés. Ide kerül a CRM dashboard\n(ügyfelek, üzletek, feladatok) a következő sub-projectben."
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font: Theme.fonts.bodyMedium
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyMedium
                color: Theme.palette.textMuted
                wrapMode: Text.Wrap
            }
        }
    }
}
