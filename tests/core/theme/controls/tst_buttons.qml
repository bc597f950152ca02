import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 640
    height: 480

    Rectangle {
        id: page
        anchors.fill: parent
        color: Theme.components.pageBackground
    }

    Column {
        x: 20
        y: 20
        spacing: 12
        TextButton { id: first; text: "Első" }
        FilledButton { id: filled; text: "Mentés" }
        OutlinedButton { id: outlined; text: "Mégse" }
        TextButton { id: textButton; text: "Elfelejtett jelszó?" }
        IconButton { id: iconButton; iconName: "visibility"; toolTip: "Jelszó megjelenítése" }
        FilledButton { id: disabledFilled; text: "Letiltva"; enabled: false }
    }

    SignalSpy { id: clickSpy; signalName: "clicked" }

    // records every colour a Rectangle takes
    Component {
        id: colourWatcher
        Connections {
            property var seen: []
            function onColorChanged() { seen.push(Qt.rgba(target.color.r, target.color.g, target.color.b, target.color.a)) }
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function channels(c) {
            return [Math.round(c.a * 255), Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255)]
        }
        function verifyColor(actual, expected, what) {
            const a = channels(actual), e = channels(expected)
            for (let i = 0; i < 4; ++i)
                verify(Math.abs(a[i] - e[i]) <= 1, what + ": got " + a + ", expected " + e)
        }
        function withAlpha(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
        function argb(hex) {
            const v = (i) => parseInt(hex.substr(1 + 2 * i, 2), 16) / 255
            return Qt.rgba(v(1), v(2), v(3), v(0))
        }
        function showTheme(dark) {
            Theme.setDarkForPreview(dark)
            Theme.finishTransition()
            compare(Theme.dark, dark)
        }
        function labelOf(button) {
            // the label is the Text inside the button's content row
            const stack = [button.contentItem]
            while (stack.length > 0) {
                const item = stack.pop()
                if (item.text === button.text && item.color !== undefined && item.font !== undefined && item !== button)
                    return item
                for (let i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
            }
            return null
        }

        function cleanup() {
            Theme.clearPreview()
            Theme.finishTransition()
            clickSpy.clear()
        }

        function test_keys_click_data() {
            return [
                { tag: "filled space", button: filled, key: Qt.Key_Space },
                { tag: "filled return", button: filled, key: Qt.Key_Return },
                { tag: "filled enter", button: filled, key: Qt.Key_Enter },
                { tag: "outlined space", button: outlined, key: Qt.Key_Space },
                { tag: "outlined return", button: outlined, key: Qt.Key_Return },
                { tag: "text space", button: textButton, key: Qt.Key_Space },
                { tag: "text return", button: textButton, key: Qt.Key_Return },
                { tag: "icon space", button: iconButton, key: Qt.Key_Space },
                { tag: "icon return", button: iconButton, key: Qt.Key_Return },
            ]
        }
        function test_keys_click(data) {
            data.button.forceActiveFocus(Qt.TabFocusReason)
            verify(data.button.activeFocus)
            clickSpy.target = data.button
            keyClick(data.key)
            compare(clickSpy.count, 1)
        }

        function test_tab_walks_the_buttons_in_order() {
            first.forceActiveFocus(Qt.TabFocusReason)
            const order = [filled, outlined, textButton, iconButton]
            for (let i = 0; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(order[i].activeFocus, "Tab step " + (i + 1))
            }
            // the disabled button is skipped
            keyClick(Qt.Key_Tab)
            verify(!disabledFilled.activeFocus)
        }

        function test_disabled_button_ignores_keys_and_clicks() {
            clickSpy.target = disabledFilled
            disabledFilled.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            mouseClick(disabledFilled)
            compare(clickSpy.count, 0)
        }

        function test_focus_ring_only_for_keyboard_focus() {
            const ring = findChild(filled, "focusRing")
            verify(ring)
            mouseClick(filled)
            verify(filled.activeFocus)
            verify(!ring.visible, "a click shows no focus ring")
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(filled.activeFocus)
            verify(ring.visible, "Tab shows the focus ring")
            compare(ring.border.width, 3)
        }

        // Inline text buttons stand right beside text: their ring stays on the
        // button's own edge, the others' rings sit outside the shape.
        function test_text_button_ring_stays_inside_its_bounds() {
            const textRing = findChild(textButton, "focusRing")
            const filledRing = findChild(filled, "focusRing")
            verify(textRing && filledRing)
            const t = textRing.mapToItem(textButton, 0, 0)
            verify(t.x >= 0 && t.y >= 0, "ring starts inside the text button")
            verify(t.x + textRing.width <= textButton.width + 0.5, "ring ends inside the text button")
            const f = filledRing.mapToItem(filled, 0, 0)
            verify(f.x < 0 && f.x + filledRing.width > filled.width, "a filled button's ring is outside its shape")
        }

        function test_state_layer_opacities() {
            const layer = findChild(textButton, "stateLayer")
            verify(layer)
            mouseMove(root, 630, 470)
            root.forceActiveFocus()
            tryCompare(layer, "opacity", 0)
            mouseMove(textButton, textButton.width / 2, textButton.height / 2)
            tryVerify(() => textButton.hovered)
            tryCompare(layer, "opacity", 0.08)
            mousePress(textButton)
            tryCompare(layer, "opacity", 0.10)
            mouseRelease(textButton)
            mouseMove(root, 630, 470)
            tryCompare(layer, "opacity", 0)
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab); keyClick(Qt.Key_Tab); keyClick(Qt.Key_Tab)
            verify(textButton.activeFocus)
            tryCompare(layer, "opacity", 0.10)
        }

        function test_filled_colours_data() {
            return [
                { tag: "light", dark: false, background: "#ff4f5bd5", label: "#ffffffff" },
                { tag: "dark", dark: true, background: "#ff8f98ff", label: "#ff0e1424" },
            ]
        }
        function test_filled_colours(data) {
            showTheme(data.dark)
            verifyColor(filled.background.color, argb(data.background), "background")
            verifyColor(labelOf(filled).color, argb(data.label), "label")
            compare(filled.background.radius, 12)
            compare(filled.font.family, "Plus Jakarta Sans")
            compare(filled.font.pixelSize, 16)
            compare(filled.font.weight, 600)
        }

        function test_theme_change_cross_fades_the_controls() {
            showTheme(false)
            const light = argb("#ff4f5bd5"), dark = argb("#ff8f98ff")
            const near = (a, b) => channels(a).every((v, i) => Math.abs(v - channels(b)[i]) <= 1)
            const watcher = createTemporaryObject(colourWatcher, root, { target: filled.background })
            Theme.setDarkForPreview(true)
            tryVerify(() => near(filled.background.color, dark), 1000)
            const seen = watcher.seen
            verify(seen.some(c => !near(c, light) && !near(c, dark)),
                   "an in-between colour was shown on the way (" + seen.length + " changes)")
        }

        function test_disabled_filled_colours_data() {
            return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
        }
        function test_disabled_filled_colours(data) {
            showTheme(data.dark)
            const onSurface = Theme.colors.onSurface
            verifyColor(disabledFilled.background.color, withAlpha(onSurface, 0.12), "container")
            verifyColor(labelOf(disabledFilled).color, withAlpha(onSurface, 0.38), "label")

            // and what reaches the screen: 12 % on-surface over the page
            // grab the whole window: grabImage(item) crops at the item's parent-relative position
            const image = grabImage(root)
            const at = disabledFilled.mapToItem(root, 8, disabledFilled.height / 2)
            const px = image.pixel(at.x, at.y)
            const bg = page.color
            const expected = Qt.rgba(bg.r + (onSurface.r - bg.r) * 0.12, bg.g + (onSurface.g - bg.g) * 0.12,
                                     bg.b + (onSurface.b - bg.b) * 0.12, 1)
            const a = channels(px), e = channels(expected)
            for (let i = 1; i < 4; ++i)
                verify(Math.abs(a[i] - e[i]) <= 3, "drawn container " + a + " vs " + e)
        }

        function test_icon_button_names_itself_and_shows_its_tooltip() {
            compare(iconButton.Accessible.name, "Jelszó megjelenítése")
            const tip = findChild(iconButton, "toolTip")
            verify(tip)
            mouseMove(root, 630, 470)
            root.forceActiveFocus()
            tryCompare(tip, "visible", false)
            first.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 4; ++i) keyClick(Qt.Key_Tab)
            verify(iconButton.activeFocus)
            tryCompare(tip, "visible", true)
            compare(tip.text, "Jelszó megjelenítése")
            verify(tip.width > tip.contentItem.implicitWidth, "the tooltip wraps its text")
            verify(tip.height >= 24)
            compare(tip.background.color, Theme.colors.inverseSurface)
            root.forceActiveFocus()
            tryCompare(tip, "visible", false)
            mouseMove(iconButton, iconButton.width / 2, iconButton.height / 2)
            tryCompare(tip, "visible", true, 2000)
        }
    }
}
