// SnackbarHost: shows text-only MD3 snack bars at the bottom of its area, one
// at a time, each for `duration` ms (4 s). Fill the page with it, above the
// content (it takes no clicks).
//   showMessage(text):    hides the current bar, then shows this one (after bars
//                         added with enqueueMessage that were already waiting)
//   enqueueMessage(text): adds a bar without hiding the current one
//   hideCurrent():        hides the current bar now
//   currentText (read-only): the text of the bar on screen, "" when none
//   pendingCount (read-only): bars waiting behind it
//   duration / transitionDuration: lifetime and fade time in ms (tests shorten them)
import QtQuick
import Veltrin.Theme

Item {
    id: host
    property int duration: Theme.components.snackBarDuration
    property int transitionDuration: 150
    property var _queue: []
    property bool _active: false
    property bool _leaving: false
    property string _text: ""
    readonly property string currentText: _active && !_leaving ? _text : ""
    readonly property int pendingCount: _queue.length

    function showMessage(text) {
        hideCurrent()
        // a bar that was itself shown to replace another and has not come on
        // screen yet is replaced too; bars added with enqueueMessage keep their turn
        _queue = _queue.filter(entry => !entry.replacing).concat([{ text: String(text), replacing: true }])
        if (!_active)
            _next()
    }

    function enqueueMessage(text) {
        _queue = _queue.concat([{ text: String(text), replacing: false }])
        if (!_active)
            _next()
    }

    function hideCurrent() {
        if (!_active || _leaving)
            return
        lifetime.stop()
        _leaving = true
        enter.stop()
        leave.restart()
    }

    function _next() {
        if (_queue.length === 0) {
            _active = false
            _text = ""
            return
        }
        _text = _queue[0].text
        _queue = _queue.slice(1)
        _active = true
        _leaving = false
        bar.opacity = 0
        enter.restart()
        lifetime.restart()
    }

    Timer {
        id: lifetime
        interval: host.duration
        onTriggered: host.hideCurrent()
    }

    NumberAnimation {
        id: enter
        target: bar
        property: "opacity"
        to: 1
        duration: host.transitionDuration
        easing.type: Easing.OutCubic
    }

    SequentialAnimation {
        id: leave
        NumberAnimation {
            target: bar
            property: "opacity"
            to: 0
            duration: host.transitionDuration * 0.5
        }
        ScriptAction {
            script: {
                host._leaving = false
                host._active = false
                host._next()
            }
        }
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        readonly property real maxWidth: Math.max(0, Math.min(600, host.width - 32))
        visible: host._active
        opacity: 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.lg - (1 - opacity) * Theme.spacing.sm
        width: Math.min(maxWidth, Math.max(Math.min(344, maxWidth), label.implicitWidth + 32))
        height: Math.max(48, label.height + 28)
        radius: Theme.components.snackBarRadius
        color: Theme.components.snackBarBackground
        Accessible.role: Accessible.AlertMessage
        Accessible.name: host._text

        Elevation {
            level: 3
            radius: parent.radius
        }

        Text {
            id: label
            objectName: "snackBarText"
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            text: host._text
            // messages can carry the backend's words: never read as markup
            textFormat: Text.PlainText
            font: Theme.fonts.bodyMedium
            color: Theme.components.snackBarForeground
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
