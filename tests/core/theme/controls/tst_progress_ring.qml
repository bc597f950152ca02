import QtQuick
import QtTest
import Veltrin.Theme

Rectangle {
    id: root
    width: 200
    height: 120
    color: "black"

    ProgressRing { id: big; x: 10; y: 10; color: "#ff0000" }
    ProgressRing { id: small; x: 100; y: 10; width: 22; height: 22; strokeWidth: 2.4; color: "white" }
    ProgressRing { id: still; x: 140; y: 10; indeterminate: false; value: 0.5; color: "#00ff00" }

    TestCase {
        name: "ProgressRing"
        when: windowShown

        // pixels of `item`'s box that are mostly `channel` ("r", "g" or "w" for white)
        function coloured(image, item, channel) {
            const at = item.mapToItem(root, 0, 0)
            let n = 0
            for (let y = 0; y < item.height; ++y) {
                for (let x = 0; x < item.width; ++x) {
                    const c = image.pixel(at.x + x, at.y + y)
                    const hit = channel === "r" ? c.r > 0.5 && c.g < 0.3
                              : channel === "g" ? c.g > 0.5 && c.r < 0.3
                              : c.r > 0.6 && c.g > 0.6 && c.b > 0.6
                    if (hit) ++n
                }
            }
            return n
        }
        function signature(image, item) {
            const at = item.mapToItem(root, 0, 0)
            let s = ""
            for (let y = 0; y < item.height; y += 3)
                for (let x = 0; x < item.width; x += 3)
                    s += image.pixel(at.x + x, at.y + y).r > 0.5 ? "1" : "0"
            return s
        }

        function test_draws_in_its_colour_and_size() {
            waitForRendering(root)
            const image = grabImage(root)
            verify(coloured(image, big, "r") > 20, "the red arc is drawn")
            verify(coloured(image, small, "w") > 5, "the white 22 px ring is drawn")
            // nothing outside the small ring's box
            const right = small.mapToItem(root, small.width + 2, 0)
            for (let y = 0; y < 22; ++y)
                verify(image.pixel(right.x, right.y + y).r < 0.2)
        }

        function test_indeterminate_moves() {
            const first = signature(grabImage(root), big)
            wait(250)
            const second = signature(grabImage(root), big)
            verify(first !== second, "the arc changes between frames")
        }

        function test_determinate_shows_its_value() {
            const half = coloured(grabImage(root), still, "g")
            still.value = 1.0
            waitForRendering(root)
            const full = coloured(grabImage(root), still, "g")
            verify(full > half * 1.6, "full " + full + " vs half " + half)
            still.value = 0.5
        }
    }
}
