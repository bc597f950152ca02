// SurfaceCard: a raised surface for grouped content (cards, profile sections):
// Theme.components.cardColor, 12 px corners, no elevation tint.
//   outlined: draws a 1 px border in the divider colour
//   padding:  inner spacing around the content (16 by default)
// Children are laid out inside the padding, like a Pane's.
import QtQuick
import QtQuick.Templates as T
import Veltrin.Theme

T.Pane {
    id: card
    property bool outlined: false
    property real radius: Theme.components.cardRadius

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    background: Rectangle {
        radius: card.radius
        color: Theme.components.cardColor
        border.width: card.outlined ? 1 : 0
        border.color: Theme.components.dividerColor
    }
}
