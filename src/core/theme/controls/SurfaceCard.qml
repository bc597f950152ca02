// SurfaceCard: a raised surface for grouped content (cards, profile sections):
// Theme.components.cardColor, 12 px corners, no elevation tint.
//   outlined: draws a 1 px border in the divider colour, over the content, so
//             that a row's press highlight never covers it
//   radius:   the corners (Theme.components.cardRadius unless set)
//   padding:  inner spacing around the content (16 by default)
// Children are laid out inside the padding, like a Pane's.
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Pane {
    id: card
    property bool outlined: false
    property real radius: Theme.components.cardRadius

    padding: Theme.spacing.lg
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    background: Rectangle {
        objectName: "cardBackground"
        radius: card.radius
        color: Theme.components.cardColor
    }

    Rectangle {
        objectName: "cardOutline"
        parent: card
        z: 1
        visible: card.outlined
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: Theme.stroke.hairline
        border.color: Theme.components.dividerColor
    }
}
