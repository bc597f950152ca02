// SplashScreen at /splash: shown while the stored session is restored. The
// logo, the name and a ring fade and rise in (intro, 700 ms, once) while the
// logo pulses (1600 ms each way, forever). Both drivers start with the page and
// go with it.
import QtQuick
import QtQuick.Layouts
import Veltrin.Theme

Rectangle {
    id: splash
    objectName: "splashScreen"
    color: Theme.palette.background
    readonly property alias intro: intro
    readonly property alias pulse: pulse
    readonly property alias content: content
    readonly property alias logo: logo

    // The column's offset as a fraction of its own height (0.12 down to 0).
    property real slide: 0.12

    Item {
        id: content
        objectName: "splashContent"
        width: column.width
        height: column.height
        anchors.centerIn: parent
        opacity: 0
        transform: Translate { y: splash.slide * content.height }

        ColumnLayout {
            id: column
            spacing: 0

            // drawn from vectors at the screen's pixel density
            BrandLogo {
                id: logo
                objectName: "splashLogo"
                implicitHeight: Theme.sizes.splashLogo
                implicitWidth: Theme.sizes.splashLogo
                Layout.alignment: Qt.AlignHCenter
                scale: 0.97
                transformOrigin: Item.Center
            }
            Text {
                Layout.topMargin: Theme.spacing.xxl
                text: "VeltrinCRM"
                font: Theme.fonts.titleLarge
                color: Theme.palette.textPrimary
                Layout.alignment: Qt.AlignHCenter
            }
            Item {
                Layout.topMargin: Theme.spacing.xxxl
                implicitWidth: Theme.sizes.spinnerSm
                implicitHeight: Theme.sizes.spinnerSm
                Layout.alignment: Qt.AlignHCenter
                ProgressRing {
                    objectName: "splashRing"
                    anchors.fill: parent
                    strokeWidth: Theme.stroke.spinner
                    // The light palette's primary in both themes.
                    color: Theme.fixed.brand
                }
            }
        }
    }

    // intro driver: fade (ease-out) and slide (ease-out cubic) over one 700 ms run
    ParallelAnimation {
        id: intro
        running: true
        NumberAnimation {
            target: content; property: "opacity"; from: 0; to: 1; duration: 700
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: splash; property: "slide"; from: 0.12; to: 0; duration: 700
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1, 1, 1]
        }
    }

    // pulse driver: forward then backward, ease-in-out both ways (3200 ms a cycle)
    SequentialAnimation {
        id: pulse
        running: true
        loops: Animation.Infinite
        NumberAnimation {
            target: logo; property: "scale"; from: 0.97; to: 1.03; duration: 1600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: logo; property: "scale"; from: 1.03; to: 0.97; duration: 1600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    Component.onDestruction: {
        intro.stop()
        pulse.stop()
    }
}
