import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 640
    height: 480

    SnackbarHost { id: defaults; anchors.fill: parent }

    Component {
        id: hostComponent
        // short lifetimes: the behaviour, not the 4 s, is under test here
        SnackbarHost { anchors.fill: parent; duration: 400; transitionDuration: 40 }
    }

    TestCase {
        name: "SnackbarHost"
        when: windowShown

        function makeHost() {
            const host = createTemporaryObject(hostComponent, root)
            verify(host)
            return host
        }

        function test_default_lifetime_is_four_seconds() {
            compare(defaults.duration, 4000)
            compare(defaults.currentText, "")
            defaults.showMessage("Sikeres mentés.")
            compare(defaults.currentText, "Sikeres mentés.")
            wait(3500)
            compare(defaults.currentText, "Sikeres mentés.", "still shown before 4 s")
            tryCompare(defaults, "currentText", "", 1500)
        }

        function test_bar_lives_for_its_duration() {
            const host = makeHost()
            const started = Date.now()
            host.enqueueMessage("Egy")
            compare(host.currentText, "Egy")
            wait(250)
            compare(host.currentText, "Egy", "shown while its duration runs")
            tryCompare(host, "currentText", "", 1000)
            const lived = Date.now() - started
            verify(lived >= 400, "lived " + lived + " ms")
        }

        function test_enqueue_waits_for_the_current_bar() {
            const host = makeHost()
            host.enqueueMessage("Első")
            host.enqueueMessage("Második")
            compare(host.currentText, "Első")
            compare(host.pendingCount, 1)
            wait(250)
            compare(host.currentText, "Első", "the first is not cut short")
            tryCompare(host, "currentText", "Második", 1000)
            compare(host.pendingCount, 0)
            tryCompare(host, "currentText", "", 1000)
        }

        function test_show_hides_the_current_bar_at_once() {
            const host = makeHost()
            host.duration = 5000
            host.showMessage("Első")
            compare(host.currentText, "Első")
            host.showMessage("Második")
            // well before the first one's 5 s are up
            tryCompare(host, "currentText", "Második", 500)
        }

        function test_show_keeps_bars_already_waiting() {
            const host = makeHost()
            host.duration = 5000
            host.enqueueMessage("A")
            host.enqueueMessage("B")
            host.showMessage("C")
            // A is hidden, B was already waiting, C comes after it
            tryCompare(host, "currentText", "B", 500)
            compare(host.pendingCount, 1)
            host.hideCurrent()
            tryCompare(host, "currentText", "C", 500)
        }

        function test_rapid_shows_end_with_the_last() {
            const host = makeHost()
            host.duration = 5000
            for (let i = 1; i <= 5; ++i)
                host.showMessage("Üzenet " + i)
            // each show hides the one before; none of the hidden ones comes back
            tryCompare(host, "currentText", "Üzenet 5", 1000)
            compare(host.pendingCount, 0)
        }

        function test_bar_is_text_only_in_the_inverse_colours() {
            const host = makeHost()
            host.showMessage("Hálózati hiba")
            const bar = findChild(host, "snackBar")
            verify(bar)
            tryCompare(bar, "opacity", 1)
            compare(bar.color, Theme.components.snackBarBackground)
            compare(bar.Accessible.name, "Hálózati hiba")
            const label = findChild(bar, "snackBarText")
            compare(label.text, "Hálózati hiba")
            compare(label.color, Theme.components.snackBarForeground)
            verify(bar.y + bar.height <= host.height - 8, "at the bottom, with a margin")
            verify(bar.width <= 600)
        }
    }
}
