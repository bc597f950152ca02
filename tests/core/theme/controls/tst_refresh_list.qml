import QtQuick
import QtTest
import Veltrin.Controls

Item {
    id: root
    width: 400
    height: 400

    RefreshList {
        id: list
        anchors.fill: parent
        model: 20
        delegate: Rectangle {
            width: ListView.view.width
            height: 40
            color: index % 2 ? "#eeeeee" : "#ffffff"
        }
    }

    SignalSpy { id: refreshSpy; target: list; signalName: "refresh" }

    TestCase {
        name: "RefreshList"
        when: windowShown

        function init() {
            list.refreshing = false
            list.positionViewAtBeginning()
            refreshSpy.clear()
        }

        function pull(distance) {
            mouseDrag(list, list.width / 2, 20, 0, distance, Qt.LeftButton, Qt.NoModifier, 20)
            tryCompare(list, "pullDistance", 0)
        }

        function test_pull_past_the_threshold_asks_once() {
            pull(260)
            compare(refreshSpy.count, 1)
        }

        function test_short_pull_does_not_refresh() {
            pull(40)
            compare(refreshSpy.count, 0)
        }

        function test_no_request_while_refreshing() {
            list.refreshing = true
            pull(260)
            compare(refreshSpy.count, 0)
        }

        function test_scrolling_down_is_not_a_pull() {
            mouseDrag(list, list.width / 2, 300, 0, -200, Qt.LeftButton, Qt.NoModifier, 20)
            wait(200)
            compare(refreshSpy.count, 0)
            verify(list.contentY > 0)
        }

        function test_keyboard_refresh_data() {
            return [
                { tag: "F5", key: Qt.Key_F5, modifiers: Qt.NoModifier },
                { tag: "Ctrl+R", key: Qt.Key_R, modifiers: Qt.ControlModifier },
            ]
        }
        function test_keyboard_refresh(data) {
            list.forceActiveFocus(Qt.TabFocusReason)
            verify(list.activeFocus)
            keyClick(data.key, data.modifiers)
            compare(refreshSpy.count, 1)
            list.refreshing = true
            keyClick(data.key, data.modifiers)
            compare(refreshSpy.count, 1, "not again while refreshing")
        }

        function test_indicator_shows_while_refreshing() {
            const indicator = findChild(list, "refreshIndicator")
            verify(indicator)
            verify(!indicator.visible)
            list.refreshing = true
            verify(indicator.visible)
            tryVerify(() => indicator.y > 0, 1000, "slid into view")
            list.refreshing = false
            tryVerify(() => !indicator.visible, 1000)
        }
    }
}
