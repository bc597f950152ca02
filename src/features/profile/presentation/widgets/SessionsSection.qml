// SessionsSection: the card of the devices signed in to the account: one row
// per session in the backend's order, this device marked, a sign-out button
// for the others and one for all others (after a question). The list scrolls
// inside the card when it is long, so thousands of sessions stay smooth.
//   snackHost: the page's SnackbarHost; outcomes are added beside the bar on screen
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme
import Veltrin.Profile

ProfileSection {
    id: section
    objectName: "sessionsSection"
    property Item snackHost: null
    // the list's height before it scrolls inside the card: seven and a half
    // rows, so a cut row tells that there are more
    property real maxListHeight: 520
    readonly property alias viewModel: sessionsModel

    title: "Aktív munkamenetek"
    icon: "devices"
    trailing: IconButton {
        id: refreshButton
        objectName: "refreshSessionsButton"
        iconName: "refresh"
        iconSize: Theme.sizes.icon
        toolTip: "Frissítés"
        implicitWidth: Theme.sizes.touchTargetCompact
        implicitHeight: Theme.sizes.touchTargetCompact
        padding: Theme.spacing.sm
        onClicked: sessionsModel.refresh()
        Keys.onTabPressed: (event) => { event.accepted = section._focusRow(section._nextRow(-1, 1), true) }
    }

    // Tab walks the rows' sign-out buttons in the list's order, also after
    // scrolling has reused the delegates in another order, and brings each
    // one into view; from the last row it goes on to "all others".
    function _hasButton(row) {
        const sessions = sessionsModel.sessions
        return !sessions.data(sessions.index(row, 0), SessionListModel.IsCurrentRole)
    }
    function _nextRow(from, step) {
        if (!list.visible)
            return -1
        for (let row = from + step; row >= 0 && row < list.count; row += step)
            if (_hasButton(row))
                return row
        return -1
    }
    function _focusRow(row, forward) {
        if (row < 0)
            return false
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row)
        if (!item)
            return false
        item.tile.revokeButton.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }
    function _tabFrom(row, forward) {
        if (section._focusRow(section._nextRow(row, forward ? 1 : -1), forward))
            return
        if (forward)
            othersButton.forceActiveFocus(Qt.TabFocusReason)
        else
            refreshButton.forceActiveFocus(Qt.BacktabFocusReason)
    }

    SessionsSectionModel {
        id: sessionsModel
        account: ProfileServices.account
        // the last-seen labels follow the clock only while the list can be seen
        shown: listActivity.active
        onSnack: (message) => { if (section.snackHost) section.snackHost.enqueueMessage(message) }
    }

    // first load: a ring with 28 px above and below
    Item {
        id: loading
        objectName: "sessionsLoading"
        visible: sessionsModel.content === SessionsSectionModel.Loading
        height: visible ? 2 * loadingGap + Theme.sizes.spinnerMd : 0
        readonly property int loadingGap: Theme.spacing.xxl + Theme.spacing.xs
        ProgressRing {
            anchors.centerIn: parent
            width: Theme.sizes.spinnerMd
            height: Theme.sizes.spinnerMd
            // spins only while it can be seen
            running: loadingActivity.active
        }
        ViewActivity { id: loadingActivity; target: loading }
    }

    ErrorText {
        objectName: "sessionsError"
        visible: sessionsModel.content === SessionsSectionModel.Error
        padding: Theme.spacing.xl
        message: sessionsModel.errorText
        tone: Theme.fixed.danger
        font: Theme.fonts.bodyMedium
    }

    Text {
        objectName: "sessionsEmpty"
        visible: sessionsModel.content === SessionsSectionModel.Empty
        padding: Theme.spacing.xl
        text: "Nincs megjeleníthető munkamenet."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.textMuted
        font: Theme.fonts.bodyMedium
    }

    ViewActivity { id: listActivity; target: list }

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
        // where the rows in view lie in a long list; drag it to move far
        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar
            objectName: "sessionsScrollBar"
            visible: size < 1
            width: Theme.sizes.scrollBar
            padding: (Theme.sizes.scrollBar - Theme.sizes.scrollThumb) / 2
            minimumSize: 0.05
            hoverEnabled: true
            contentItem: Rectangle {
                implicitWidth: Theme.sizes.scrollThumb
                radius: width / 2
                color: Theme.palette.textMuted
                opacity: scrollBar.pressed ? 0.8 : scrollBar.hovered ? 0.6 : 0.35
            }
        }
        delegate: Column {
            id: row
            required property int index
            required property string sessionId
            required property string deviceName
            required property string icon
            required property string ipAddress
            required property string lastSeen
            required property bool isCurrent
            readonly property alias tile: tile
            width: ListView.view.width
            ProfileTileDivider {
                visible: row.index > 0
                width: parent.width
                height: visible ? Theme.stroke.hairline : 0
            }
            SessionTile {
                id: tile
                width: parent.width
                deviceName: row.deviceName
                icon: row.icon
                ipAddress: row.ipAddress
                lastSeen: row.lastSeen
                isCurrent: row.isCurrent
                onRevoke: sessionsModel.revoke(row.sessionId)
                onTabbed: (forward) => section._tabFrom(row.index, forward)
            }
        }
    }

    ProfileTileDivider {
        visible: list.visible && sessionsModel.sessions.hasOthers
        height: visible ? Theme.stroke.hairline : 0
    }
    Item {
        visible: list.visible && sessionsModel.sessions.hasOthers
        height: visible ? othersButton.implicitHeight + 2 * Theme.spacing.sm : 0
        TextButton {
            id: othersButton
            objectName: "revokeOthersButton"
            x: Theme.spacing.sm
            anchors.verticalCenter: parent.verticalCenter
            text: "Összes többi kijelentkeztetése"
            iconName: "logout"
            color: Theme.fixed.danger
            Accessible.name: text
            onClicked: confirm.open()
            Keys.onBacktabPressed: (event) => {
                event.accepted = section._focusRow(section._nextRow(list.count, -1), false)
            }
        }
    }

    // Only a "Kijelentkeztetés" answer signs the others out.
    ModalDialog {
        id: confirm
        objectName: "revokeOthersDialog"
        title: "Összes többi munkamenet"
        description: "Minden más eszközön kijelentkeztetünk. Ez az eszköz bejelentkezve marad."
        dismissible: true
        Text {
            width: Math.min(implicitWidth, Theme.sizes.dialogMaxWidth)
            text: confirm.description
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
