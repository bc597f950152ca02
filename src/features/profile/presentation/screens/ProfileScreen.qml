// ProfileScreen at /profile, pushed from home. Shows the profile holder: a
// spinner on the first load, the error view (also while "Újrapróbálom" runs),
// else the content: the header card, then the account, security, sessions,
// appearance and sign-out sections. Pull down, F5 or Ctrl+R reloads the user.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQml.Models
import Veltrin.Theme
import Veltrin.Profile

FocusScope {
    id: page
    objectName: "profileScreen"
    readonly property alias model: profile
    readonly property alias snackbar: snackbar
    readonly property bool sheetOpen: _openSheet !== null
    property var _openSheet: null

    // The two-factor switch was flipped by the user to `on`. The switch itself
    // stays where twoFactorEnabled puts it; whoever opens the two-factor
    // dialogs listens here and reports their result to twoFactorDialogFinished.
    signal twoFactorSwitchToggled(bool on)
    function twoFactorDialogFinished(on, result) {
        profile.finished(on ? ProfileViewModel.TwoFactorEnabled : ProfileViewModel.TwoFactorDisabled, result)
    }

    // The openers of the account sheets; each closes with true or no value.
    function showEditNameSheet(currentName) {
        return showSheet(editNameSheet, { currentName: currentName }, ProfileViewModel.NameChanged)
    }
    function showChangePasswordSheet() {
        return showSheet(changePasswordSheet, {}, ProfileViewModel.PasswordChanged)
    }
    function showChangeEmailSheet(currentEmail) {
        return showSheet(changeEmailSheet, { currentEmail: currentEmail }, ProfileViewModel.EmailChangeStarted)
    }
    function showSheet(component, properties, outcome) {
        const sheet = component.createObject(page, properties)
        _openSheet = sheet
        sheet.finished.connect(function(result) {
            if (_openSheet === sheet)
                _openSheet = null
            profile.finished(outcome, result)
            sheet.destroy()
        })
        sheet.open()
        return sheet
    }

    // Called by the window when the page leaves the stack.
    function leave() { profile.close() }

    // keyboard users go on from the back button once the push has landed
    T.StackView.onActivated: page.forceActiveFocus()

    ProfileViewModel {
        id: profile
        account: ProfileServices.account
        auth: ProfileServices.auth
        onSnack: (message) => snackbar.showMessage(message)
    }

    // the two-factor dialogs, opened from the security section's switch
    TwoFactorDialogs { id: twoFactorDialogs; snackHost: snackbar }
    onTwoFactorSwitchToggled: (on) => {
        if (on)
            twoFactorDialogs.showTwoFactorSetupDialog(result => page.twoFactorDialogFinished(true, result))
        else
            twoFactorDialogs.showTwoFactorDisableDialog(result => page.twoFactorDialogFinished(false, result))
    }

    Component { id: editNameSheet; EditNameSheet {} }
    Component { id: changePasswordSheet; ChangePasswordSheet {} }
    Component { id: changeEmailSheet; ChangeEmailSheet {} }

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
            visible: ProfileServices.router.canGoBack
            focus: true
            iconName: "arrow_back"
            toolTip: "Vissza"
            onClicked: ProfileServices.router.back()
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ProgressRing {
            id: loadingRing
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            width: Theme.sizes.spinnerXl
            height: Theme.sizes.spinnerXl
            visible: profile.view === ProfileViewModel.Loading
            // spins only while it can be seen (not with the window minimised)
            running: loadingActivity.active
            ViewActivity { id: loadingActivity; target: loadingRing }
        }
        // The error state and the list exist only while they are shown. A
        // Repeater rather than a Loader: Qt 6.4's Loader cannot make the bound
        // components of this file.
        Repeater {
            objectName: "errorRepeater"
            model: profile.view === ProfileViewModel.Error ? 1 : 0
            ErrorState {
                objectName: "errorState"
                anchors.fill: parent
                message: profile.errorMessage
                onRetry: profile.refresh()
            }
        }
        Repeater {
            objectName: "contentRepeater"
            model: profile.view === ProfileViewModel.Content ? 1 : 0
            Content {
                objectName: "content"
                anchors.fill: parent
            }
        }
    }


    SnackbarHost {
        id: snackbar
        anchors.fill: parent
        z: 10
    }

    // Centred: the cloud-off icon, the message, "Újrapróbálom".
    component ErrorState: Item {
        id: errorState
        property string message: ""
        signal retry()

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(Theme.sizes.authMaxWidth, parent.width - 2 * Theme.spacing.xxl)
            spacing: 0
            AppIcon {
                objectName: "errorIcon"
                Layout.alignment: Qt.AlignHCenter
                name: "cloud_off"
                size: Theme.sizes.iconLg
                color: Theme.fixed.muted
            }
            Text {
                objectName: "errorMessage"
                Layout.topMargin: Theme.spacing.md
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: errorState.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.fonts.bodyLarge
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyLarge
                color: Theme.palette.textPrimary
            }
            FilledButton {
                objectName: "retryButton"
                Layout.topMargin: Theme.spacing.xl
                Layout.alignment: Qt.AlignHCenter
                text: "Újrapróbálom"
                onClicked: errorState.retry()
            }
        }
    }

    // The scrolling list with pull-to-refresh: one column, centred, at most 720 px wide.
    component Content: RefreshList {
        id: list
        // keyboard users reload without pulling
        Shortcut {
            sequences: ["F5", "Ctrl+R"]
            enabled: page.visible && !page.sheetOpen
            onActivated: list._request()
        }
        // F5 / Ctrl+R belong to the page; the list is no tab stop of its own
        activeFocusOnTab: false
        keyNavigationEnabled: false
        refreshing: profile.refreshing
        onRefresh: profile.refresh()

        // Keeps the control that Tab reached in view.
        function reveal(item) {
            let up = item
            while (up && up !== list.contentItem)
                up = up.parent
            if (!up)
                return
            const top = item.mapToItem(list.contentItem, 0, 0).y - Theme.spacing.lg
            const bottom = top + item.height + 2 * Theme.spacing.lg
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
                id: rowsItem
                width: list.width
                height: column.height + 2 * Theme.spacing.lg

                Column {
                    id: column
                    x: Math.round((parent.width - width) / 2)
                    y: Theme.spacing.lg
                    width: Math.max(0, Math.min(Theme.sizes.contentMaxWidth, parent.width - 2 * Theme.spacing.lg))
                    spacing: Theme.spacing.lg

                    Header {
                        objectName: "header"
                        width: column.width
                        fullName: profile.fullName
                        email: profile.email
                        initials: profile.initials
                        snackHost: snackbar
                        // scrolled away, its clocks rest
                        inView: rowsItem.y + column.y + y + height > list.contentY
                                && rowsItem.y + column.y + y < list.contentY + list.height
                    }

                    ProfileSection {
                        objectName: "accountSection"
                        width: column.width
                        title: "Fiók"
                        icon: "person_outline"

                        ProfileActionTile {
                            objectName: "nameTile"
                            icon: "badge"
                            title: "Név"
                            subtitle: profile.nameSubtitle
                            tappable: true
                            onTapped: page.showEditNameSheet(profile.fullName)
                        }
                        ProfileTileDivider {}
                        ProfileActionTile {
                            objectName: "emailTile"
                            icon: "alternate_email"
                            title: "Email cím"
                            subtitle: profile.email
                            tappable: true
                            onTapped: page.showChangeEmailSheet(profile.email)
                        }
                    }

                    ProfileSection {
                        objectName: "securitySection"
                        width: column.width
                        title: "Biztonság"
                        icon: "shield"
                        iconOutlined: true

                        ProfileActionTile {
                            objectName: "passwordTile"
                            icon: "lock"
                            iconOutlined: true
                            title: "Jelszó módosítása"
                            subtitle: "Ajánlott időnként cserélni"
                            tappable: true
                            onTapped: page.showChangePasswordSheet()
                        }
                        ProfileTileDivider {}
                        ProfileActionTile {
                            objectName: "twoFactorTile"
                            icon: profile.twoFactorEnabled ? "verified_user" : "security"
                            title: "Kétlépcsős hitelesítés"
                            subtitle: profile.twoFactorEnabled ? "Bekapcsolva" : "Kikapcsolva"
                            trailing: ToggleSwitch {
                                id: twoFactorSwitch
                                objectName: "twoFactorSwitch"
                                checked: profile.twoFactorEnabled
                                Accessible.name: "Kétlépcsős hitelesítés"
                                // the switch only asks; it moves when the profile says so
                                onToggled: {
                                    const wanted = checked
                                    checked = Qt.binding(() => profile.twoFactorEnabled)
                                    page.twoFactorSwitchToggled(wanted)
                                }
                            }
                        }
                    }

                    SessionsSection {
                        width: column.width
                        snackHost: snackbar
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
                                implicitHeight: Theme.sizes.touchTarget
                                leftPadding: Theme.spacing.md
                                rightPadding: Theme.spacing.md + Theme.sizes.iconMd + Theme.spacing.xs // the arrow icon and its gap
                                topPadding: 0
                                bottomPadding: 0
                                Accessible.name: "Téma: " + displayText
                                onActivated: (index) => Theme.setMode(valueAt(index))

                                FontMetrics { id: metrics; font: modeSelect.font }

                                // no field, no underline: the choice and its arrow only
                                background: Item {
                                    implicitHeight: Theme.sizes.touchTarget
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: Theme.shape.sm
                                        color: modeSelect.onSurface
                                        opacity: modeSelect.popup.visible ? 0
                                                 : modeSelect.pressed ? Theme.components.statePressedOpacity
                                                 : modeSelect.visualFocus ? Theme.components.stateFocusOpacity
                                                 : modeSelect.hovered ? Theme.components.stateHoverOpacity : 0
                                    }
                                    FocusRing {
                                        shown: modeSelect.visualFocus
                                        baseRadius: Theme.shape.sm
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
                            tappable: true
                            onTapped: profile.signOut()
                        }
                    }
                }
            }
        }
    }
}
