// ProfileTileDivider: the line between two rows of a profile card, 1 px in
// the palette's border colour, indented 20 px from both edges. Takes the
// width it is given (ProfileSection stretches it to the card).
import QtQuick
import Veltrin.Theme

Item {
    id: divider
    implicitHeight: Theme.stroke.hairline
    Accessible.ignored: true

    Rectangle {
        objectName: "dividerLine"
        x: Theme.spacing.xl
        width: Math.max(0, divider.width - 2 * Theme.spacing.xl)
        height: Theme.stroke.hairline
        color: Theme.palette.border
    }
}
