// RefreshList: a ListView with MD3 pull-to-refresh: drag the list down past
// `refreshThreshold` and let go, or keep scrolling up with the wheel or the
// touchpad once at the top, or press F5 / Ctrl+R while it has focus, to ask
// for a refresh; the indicator spins while `refreshing` is true.
//   refreshing:       set by the owner while the reload runs
//   refreshThreshold: pull distance that triggers a refresh (80 by default)
//   pullDistance (read-only): how far the list is pulled down now
//   signal refresh(): the user asked for a reload
// Everything else is ListView's (model, delegate, spacing, header, ...).
pragma ComponentBehavior: Bound

import QtQuick
import Veltrin.Theme

ListView {
    id: list
    property bool refreshing: false
    property real refreshThreshold: 80
    readonly property real pullDistance: Math.max(0, originY - topMargin - contentY, _wheelPull)
    property bool _armed: false
    // how far scrolling up at the top has pulled (the wheel does not overshoot)
    property real _wheelPull: 0

    signal refresh()

    function _request() {
        if (!refreshing)
            refresh()
    }

    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.FollowBoundsBehavior
    Accessible.role: Accessible.List

    onPullDistanceChanged: if (dragging && pullDistance >= refreshThreshold) _armed = true
    onDraggingChanged: {
        if (dragging) {
            _armed = false
        } else if (_armed || pullDistance >= refreshThreshold) {
            _armed = false
            _request()
        }
    }

    // At the top, scrolling further up pulls instead; scrolling down first
    // undoes the pull, then moves the list as usual.
    WheelHandler {
        id: wheelPull
        enabled: list.atYBeginning && !list.dragging
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        onWheel: (event) => {
            let dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 40
            if (event.inverted)
                dy = -dy
            if (dy > 0) {
                list._wheelPull = Math.min(list.refreshThreshold, list._wheelPull + dy)
                if (list._wheelPull >= list.refreshThreshold) {
                    list._request()
                    wheelRelease.stop()
                    list._wheelPull = 0
                    return
                }
                wheelRelease.restart()
            } else if (list._wheelPull > 0) {
                list._wheelPull = Math.max(0, list._wheelPull + dy)
            } else {
                const bottom = list.originY + Math.max(0, list.contentHeight - list.height)
                list.contentY = Math.min(bottom, list.contentY - dy)
            }
        }
    }
    // a pull that stops short of the threshold springs back
    Timer {
        id: wheelRelease
        interval: 250
        onTriggered: list._wheelPull = 0
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5 || (event.key === Qt.Key_R && (event.modifiers & Qt.ControlModifier))) {
            event.accepted = true
            list._request()
        }
    }

    Item {
        id: indicatorSlot
        objectName: "refreshIndicator"
        parent: list
        z: 10
        width: 40
        height: 40
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real pulled: Math.min(1, list.pullDistance / list.refreshThreshold)
        y: list.refreshing ? 16 : -height + (16 + height) * pulled
        visible: list.refreshing || list.pullDistance > 0
        Behavior on y { enabled: !list.dragging; NumberAnimation { duration: 150 } }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.colors.surfaceContainerHigh
            Elevation {
                level: 1
                radius: parent.radius
            }
        }
        ProgressRing {
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2.5
            indeterminate: list.refreshing
            value: indicatorSlot.pulled * 0.8
            opacity: list.refreshing || indicatorSlot.pulled >= 1 ? 1 : 0.5
            running: list.refreshing
        }
    }

    FocusRing {
        parent: list
        anchors.margins: 0
        // the list's own focus, not that of a control inside it
        shown: list.activeFocus && list.Window.activeFocusItem === list
        baseRadius: 0
    }
}
