// SelectableText: read-only text the user can select and copy (mouse, or
// Tab to it then Shift+arrows and Ctrl+C).
//   text, font (body-medium of the theme), color (on-surface), wrapMode
import QtQuick
import Veltrin.Theme

TextEdit {
    id: root
    property bool _pointerFocus: false

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    activeFocusOnTab: true
    persistentSelection: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: Theme.fonts.bodyMedium
    color: Theme.colors.onSurface
    selectionColor: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.4)
    selectedTextColor: Theme.colors.onSurface
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    onActiveFocusChanged: if (!activeFocus) { _pointerFocus = false; deselect() }

    PointHandler {
        onActiveChanged: if (active) root._pointerFocus = true
    }

    FocusRing {
        shown: root.activeFocus && !root._pointerFocus
        baseRadius: 4
        anchors.margins: -6
    }
}
