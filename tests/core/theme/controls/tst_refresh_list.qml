import QtQuick
import QtTest
import Veltrin.Theme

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

        // The wheel and the touchpad do not overshoot: scrolling up at the top pulls.
        function test_wheel_at_the_top_data() {
            return [
                { tag: "wheel, far enough", angle: 120, times: 3, refreshes: 1 },
                { tag: "wheel, one notch springs back", angle: 120, times: 1, refreshes: 0 },
                { tag: "down at the top scrolls", angle: -120, times: 2, refreshes: 0, scrolls: true },
            ]
        }
        function test_wheel_at_the_top(data) {
            for (let i = 0; i < data.times; ++i) {
                mouseWheel(list, list.width / 2, 100, 0, data.angle)
            }
            compare(refreshSpy.count, data.refreshes)
            tryCompare(list, "pullDistance", 0)
            if (data.scrolls)
                tryVerify(() => list.contentY > list.originY)
            compare(refreshSpy.count, data.refreshes, "a pull that springs back asks nothing")
        }

        function test_wheel_away_from_the_top_just_scrolls() {
            list.contentY = list.originY + 200
            mouseWheel(list, list.width / 2, 100, 0, 120)
            mouseWheel(list, list.width / 2, 100, 0, 120)
            wait(300)
            compare(refreshSpy.count, 0)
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
