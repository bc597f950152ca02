// SessionsSection: the card of the devices signed in to the account: one row
// per session in the backend's order, this device marked, a sign-out button
// for the others and one for all others (after a question). The list scrolls
// inside the card when it is long, so thousands of sessions stay smooth.
//   snackHost: the page's SnackbarHost; outcomes are added beside the bar on screen
import QtQuick
import Veltrin.Theme
import Veltrin.Controls
import Veltrin.Core
import Veltrin.App

ProfileSection {
    id: section
    objectName: "sessionsSection"
    property Item snackHost: null
    // the list's height before it scrolls inside the card
    property real maxListHeight: 480
    readonly property alias viewModel: sessionsModel

    title: "Aktív munkamenetek"
    icon: "devices"
    trailing: IconButton {
        objectName: "refreshSessionsButton"
        iconName: "refresh"
        toolTip: "Frissítés"
        implicitWidth: 36
        implicitHeight: 36
        padding: 8
        onClicked: sessionsModel.refresh()
    }

    SessionsSectionModel {
        id: sessionsModel
        onSnack: (message) => { if (section.snackHost) section.snackHost.enqueueMessage(message) }
    }

    // first load: a ring with 28 px above and below
    Item {
        objectName: "sessionsLoading"
        visible: sessionsModel.content === SessionsSectionModel.Loading
        height: visible ? 28 + 32 + 28 : 0
        ProgressRing {
            anchors.centerIn: parent
            width: 32
            height: 32
            running: parent.visible
        }
    }

    Text {
        objectName: "sessionsError"
        visible: sessionsModel.content === SessionsSectionModel.Error
        height: visible ? implicitHeight : 0
        padding: 20
        text: sessionsModel.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#FFE5484D"
        font: Theme.fonts.bodyMedium
    }

    Text {
        objectName: "sessionsEmpty"
        visible: sessionsModel.content === SessionsSectionModel.Empty
        height: visible ? implicitHeight : 0
        padding: 20
        text: "Nincs megjeleníthető munkamenet."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.textMuted
        font: Theme.fonts.bodyMedium
    }

    ListView {
        id: list
        objectName: "sessionsList"
        visible: sessionsModel.content === SessionsSectionModel.List
        height: visible ? Math.min(contentHeight, section.maxListHeight) : 0
        model: sessionsModel.sessions
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 400
        delegate: Column {
            required property int index
            required property string sessionId
            required property string deviceName
            required property string icon
            required property string ipAddress
            required property string lastSeen
            required property bool isCurrent
            width: ListView.view.width
            ProfileTileDivider {
                visible: index > 0
                width: parent.width
                height: visible ? 1 : 0
            }
            SessionTile {
                width: parent.width
                deviceName: parent.deviceName
                icon: parent.icon
                ipAddress: parent.ipAddress
                lastSeen: parent.lastSeen
                isCurrent: parent.isCurrent
                onRevoke: sessionsModel.revoke(parent.sessionId)
            }
        }
    }

    ProfileTileDivider {
        visible: list.visible && sessionsModel.sessions.hasOthers
        height: visible ? 1 : 0
    }
    Item {
        visible: list.visible && sessionsModel.sessions.hasOthers
        height: visible ? othersButton.implicitHeight + 16 : 0
        TextButton {
            id: othersButton
            objectName: "revokeOthersButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Összes többi kijelentkeztetése"
            iconName: "logout"
            color: "#FFE5484D"
            onClicked: confirm.open()
        }
    }

    // Only a "Kijelentkeztetés" answer signs the others out.
    ModalDialog {
        id: confirm
        objectName: "revokeOthersDialog"
        title: "Összes többi munkamenet"
        dismissible: true
        Text {
            width: Math.min(implicitWidth, 400)
            text: "Minden más eszközön kijelentkeztetünk. Ez az eszköz bejelentkezve marad."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.fonts.bodyMedium
            color: Theme.palette.textMuted
        }
        actions: [
            TextButton {
                objectName: "revokeOthersCancel"
                text: "Mégse"
                onClicked: confirm.close()
            },
            FilledButton {
                objectName: "revokeOthersConfirm"
                text: "Kijelentkeztetés"
                onClicked: {
                    confirm.close()
                    sessionsModel.revokeOthers()
                }
            }
        ]
    }
}
