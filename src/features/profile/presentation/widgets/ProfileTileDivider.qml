// ProfileTileDivider: the line between two rows of a profile card, 1 px in
// the palette's border colour, indented 20 px from both edges. Takes the
// width it is given (ProfileSection stretches it to the card).
import QtQuick
import Veltrin.Theme

Item {
    id: divider
    implicitHeight: 1
    Accessible.ignored: true

    Rectangle {
        objectName: "dividerLine"
        x: 20
        width: Math.max(0, divider.width - 40)
        height: 1
        color: Theme.palette.border
    }
}
