// Elevation: a soft drop shadow for a raised container (menus, dialogs, sheets,
// snack bars), drawn with a few translucent rounded rectangles so it also shows
// without graphical effects. Put it inside the container's background, first.
//   level:  MD3 elevation level, 0 (none) to 5
//   radius: corner radius of the container
pragma ComponentBehavior: Bound

import QtQuick

Item {
    id: shadow
    property int level: 1
    property real radius: 0
    anchors.fill: parent
    z: -1
    visible: level > 0

    Repeater {
        model: shadow.level > 0 ? 5 : 0
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * (0.4 + shadow.level * 0.4)
            x: -spread
            y: -spread + shadow.level
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(0, 0, 0, 0.018 + 0.004 * shadow.level)
        }
    }
}
