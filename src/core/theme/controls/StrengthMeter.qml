// StrengthMeter: how strong a newly chosen password is, as four segments and
// the step's name beside them. Hidden at level 0 (nothing typed yet).
//   level:     0 to 4; the first `level` segments are filled
//   label:     the step's name ("Nagyon gyenge" ... "Erős")
//   fillColor: (read-only) the filled segments' colour: the error colour for the
//              two weak steps, the palette's warm accent for the middle one,
//              the primary colour for the strongest
pragma ComponentBehavior: Bound
import QtQuick
import Veltrin.Theme

Item {
    id: root
    property int level: 0
    property string label: ""
    readonly property color fillColor: level >= 4 ? Theme.colors.primary
                                     : level === 3 ? Theme.palette.accent
                                                   : Theme.colors.error

    visible: level > 0
    implicitWidth: 280
    implicitHeight: Math.max(4, caption.implicitHeight)

    Row {
        id: bars
        anchors.left: parent.left
        anchors.right: caption.left
        anchors.rightMargin: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.xs

        Repeater {
            model: 4
            Rectangle {
                required property int index
                objectName: "strengthSegment" + index
                width: (bars.width - 3 * bars.spacing) / 4
                height: 4
                radius: 2
                color: index < root.level ? root.fillColor : Theme.components.progressTrackColor
                Accessible.ignored: true
            }
        }
    }

    Text {
        id: caption
        objectName: "strengthLabel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // a quarter of the width at least, so the segments keep their length
        // from step to step
        width: Math.max(implicitWidth, root.width / 4)
        horizontalAlignment: Text.AlignRight
        text: root.label
        textFormat: Text.PlainText
        font: Theme.fonts.bodySmall
        color: Theme.palette.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
