import QtQuick
import QtTest
import Veltrin.Theme

Rectangle {
    id: root
    width: 360
    height: 80
    color: Theme.palette.background

    StrengthMeter { id: meter; x: 20; y: 20; width: 320 }

    TestCase {
        name: "StrengthMeter"
        when: windowShown

        function cleanup() {
            meter.level = 0
            meter.label = ""
            Theme.setMode("system")
            Theme.finishTransition()
        }

        // what is drawn in the middle of segment `i`
        function drawn(image, i) {
            const segment = findChild(meter, "strengthSegment" + i)
            const at = segment.mapToItem(root, segment.width / 2, segment.height / 2)
            return image.pixel(Math.floor(at.x), Math.floor(at.y))
        }

        function test_stepsInBothThemes_data() {
            const rows = []
            for (const mode of ["light", "dark"]) {
                rows.push({ tag: mode + " very weak", mode: mode, level: 1, label: "Nagyon gyenge", role: "error" })
                rows.push({ tag: mode + " weak", mode: mode, level: 2, label: "Gyenge", role: "error" })
                rows.push({ tag: mode + " medium", mode: mode, level: 3, label: "Közepes", role: "accent" })
                rows.push({ tag: mode + " strong", mode: mode, level: 4, label: "Erős", role: "primary" })
            }
            return rows
        }
        function test_stepsInBothThemes(data) {
            Theme.setMode(data.mode)
            Theme.finishTransition()
            meter.level = data.level
            meter.label = data.label
            const fill = data.role === "accent" ? Theme.palette.accent : Theme.colors[data.role]
            verify(Qt.colorEqual(meter.fillColor, fill), "fill " + meter.fillColor)
            compare(findChild(meter, "strengthLabel").text, data.label)
            waitForRendering(meter)
            const image = grabImage(root)
            for (let i = 0; i < 4; ++i) {
                const want = i < data.level ? fill : Theme.components.progressTrackColor
                verify(Qt.colorEqual(drawn(image, i), want), "segment " + i + " drawn " + drawn(image, i) + ", want " + want)
            }
            // the label stands beside the segments, not over them
            const label = findChild(meter, "strengthLabel")
            const last = findChild(meter, "strengthSegment3")
            verify(last.mapToItem(meter, last.width, 0).x <= label.x, "segments end before the label")
        }

        function test_hiddenUntilSomethingIsTyped() {
            compare(meter.level, 0)
            verify(!meter.visible)
            meter.level = 2
            verify(meter.visible)
        }
    }
}
