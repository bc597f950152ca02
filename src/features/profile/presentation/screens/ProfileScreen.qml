// ProfileScreen at /profile, pushed from home: the signed-in user's header
// card, the theme mode and signing out. The user comes from the auth state,
// the picture from the avatar holder.
import QtQuick
import QtQuick.Templates as T
import QtQml.Models
import Qt5Compat.GraphicalEffects
import Veltrin.Theme
import Veltrin.Controls
import Veltrin.Core
import Veltrin.App

FocusScope {
    id: page
    objectName: "profileScreen"

    // keyboard users go on from the back button once the push has landed
    T.StackView.onActivated: page.forceActiveFocus()

    ProfileViewModel { id: profile }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        // the bar is a focus scope of its own: the back button's focus needs it
        focus: true
        title: "Profil"
        leading: IconButton {
            objectName: "backButton"
            visible: App.router.canGoBack
            focus: true
            iconName: "arrow_back"
            toolTip: "Vissza"
            onClicked: App.router.back()
        }
    }

    Content {
        id: content
        objectName: "content"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: profile.hasUser
        fullName: profile.fullName
        email: profile.email
        initials: profile.initials
    }

    // The scrolling list: one column, centred, at most 720 px wide.
    component Content: ListView {
        id: list
        property string fullName: ""
        property string email: ""
        property string initials: ""

        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false

        // Keeps the control that Tab reached in view.
        function reveal(item) {
            let up = item
            while (up && up !== list.contentItem)
                up = up.parent
            if (!up)
                return
            const top = item.mapToItem(list.contentItem, 0, 0).y - 16
            const bottom = top + item.height + 32
            if (top < list.contentY)
                list.contentY = Math.max(list.originY, top)
            else if (bottom > list.contentY + list.height)
                list.contentY = Math.min(list.originY + list.contentHeight - list.height, bottom - list.height)
        }
        Connections {
            target: list.Window.window
            function onActiveFocusItemChanged() { list.reveal(list.Window.activeFocusItem) }
        }

        model: ObjectModel {
            Item {
                width: list.width
                height: column.height + 32

                Column {
                    id: column
                    x: Math.round((parent.width - width) / 2)
                    y: 16
                    width: Math.max(0, Math.min(720, parent.width - 32))
                    spacing: 16

                    Header {
                        objectName: "header"
                        width: column.width
                        fullName: list.fullName
                        email: list.email
                        initials: list.initials
                    }

                    ProfileSection {
                        id: appearanceSection
                        objectName: "appearanceSection"
                        width: column.width
                        title: "Megjelenés"
                        icon: "contrast"

                        ProfileActionTile {
                            id: themeTile
                            objectName: "themeTile"
                            readonly property var modes: [
                                { text: "Eszköz", value: "system", icon: "phonelink",
                                  subtitle: "Eszköz alapértelmezett beállítása" },
                                { text: "Világos", value: "light", icon: "light_mode", subtitle: "Világos mód" },
                                { text: "Sötét", value: "dark", icon: "dark_mode", subtitle: "Sötét mód" }
                            ]
                            readonly property int modeIndex: Math.max(0, modes.findIndex(m => m.value === Theme.mode))
                            icon: modes[modeIndex].icon
                            title: "Téma"
                            subtitle: modes[modeIndex].subtitle
                            trailing: DropdownSelect {
                                id: modeSelect
                                objectName: "themeModeSelect"
                                model: themeTile.modes
                                textRole: "text"
                                valueRole: "value"
                                currentIndex: themeTile.modeIndex
                                implicitWidth: leftPadding + rightPadding
                                               + Math.ceil(Math.max(...themeTile.modes.map(m => metrics.advanceWidth(m.text))))
                                implicitHeight: 40
                                leftPadding: 12
                                rightPadding: 12 + 24 + 4
                                topPadding: 0
                                bottomPadding: 0
                                Accessible.name: "Téma: " + displayText
                                onActivated: (index) => Theme.setMode(valueAt(index))

                                FontMetrics { id: metrics; font: modeSelect.font }

                                // no field, no underline: the choice and its arrow only
                                background: Item {
                                    implicitHeight: 40
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 8
                                        color: modeSelect.onSurface
                                        opacity: modeSelect.popup.visible ? 0
                                                 : modeSelect.pressed ? Theme.components.statePressedOpacity
                                                 : modeSelect.visualFocus ? Theme.components.stateFocusOpacity
                                                 : modeSelect.hovered ? Theme.components.stateHoverOpacity : 0
                                    }
                                    FocusRing {
                                        shown: modeSelect.visualFocus
                                        baseRadius: 8
                                    }
                                }
                            }
                        }
                    }

                    ProfileSection {
                        id: dangerSection
                        objectName: "dangerSection"
                        width: column.width
                        title: "Munkamenet"
                        icon: "power_settings_new"

                        ProfileActionTile {
                            objectName: "signOutTile"
                            icon: "logout"
                            title: "Kijelentkezés"
                            destructive: true
                            // no question asked; the status change leaves the page
                            onTap: () => profile.signOut()
                        }
                    }
                }
            }
        }
    }

    // The dark card on top: avatar, name (the address when the name is
    // blank) and address. Fixed colours in both themes.
    component Header: Item {
        id: header
        property string fullName: ""
        property string email: ""
        property string initials: ""

        implicitHeight: Math.max(avatar.height, texts.height) + 40

        Rectangle {
            id: cardShape
            anchors.fill: parent
            radius: 16
            // what shows where the gradient effect cannot be drawn (software rendering)
            gradient: Gradient {
                GradientStop { position: 0; color: "#FF0E1424" }
                GradientStop { position: 1; color: "#FF1B2440" }
            }
        }
        LinearGradient {
            anchors.fill: parent
            source: cardShape
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: "#FF0E1424" }
                GradientStop { position: 1; color: "#FF1B2440" }
            }
        }

        UserAvatar {
            id: avatar
            objectName: "avatar"
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            diameter: 64
            fill: "#FF4F5BD5"
            initials: header.initials
            initialsPixelSize: 22
        }

        Column {
            id: texts
            anchors.left: avatar.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "headerName"
                width: parent.width
                text: header.fullName.trim() !== "" ? header.fullName : header.email
                textFormat: Text.PlainText
                color: "#FFFFFFFF"
                font.family: Theme.fonts.bodyLarge.family
                font.pixelSize: 19
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "headerEmail"
                width: parent.width
                text: header.email
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fonts.bodyLarge.family
                font.pixelSize: 14
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
