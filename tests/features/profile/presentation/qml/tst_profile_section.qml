import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

Item {
    id: root
    width: 480
    height: 600

    property int taps: 0
    property int trailingClicks: 0

    Component {
        id: sectionComponent
        ProfileSection {
            width: 400
            title: "Megjelenés"
            icon: "contrast"
            trailing: IconButton { objectName: "refresh"; iconName: "refresh"; toolTip: "Frissítés" }

            ProfileActionTile { objectName: "first"; icon: "badge"; title: "Név"; subtitle: "Kovács Anna" }
            ProfileTileDivider { objectName: "divider" }
            ProfileActionTile { objectName: "last"; icon: "logout"; title: "Kijelentkezés"; destructive: true; tappable: true; onTapped: root.taps++ }
        }
    }

    // One tile per combination of tappable and trailing.
    Component {
        id: plainTile
        ProfileActionTile { width: 400; icon: "badge"; title: "Név"; subtitle: "Kovács Anna" }
    }
    Component {
        id: tapTile
        ProfileActionTile { width: 400; icon: "lock"; title: "Jelszó módosítása"; tappable: true; onTapped: root.taps++ }
    }
    Component {
        id: tapAndTrailingTile
        ProfileActionTile {
            width: 400
            icon: "security"
            title: "Kétlépcsős hitelesítés"
            subtitle: "Kikapcsolva"
            tappable: true
            onTapped: root.taps++
            trailing: TextButton { objectName: "trailingButton"; text: "Be"; onClicked: root.trailingClicks++ }
        }
    }
    Component {
        id: trailingOnlyTile
        ProfileActionTile {
            width: 400
            icon: "contrast"
            title: "Téma"
            trailing: TextButton { objectName: "trailingButton"; text: "Sötét"; onClicked: root.trailingClicks++ }
        }
    }

TestCase {
    id: testCase
    name: "ProfileSectionViews"
    when: windowShown

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }
    function create(component) {
        const item = createTemporaryObject(component, root)
        verify(item)
        waitForRendering(item)
        return item
    }
    function showTheme(dark) {
        Theme.setMode(dark ? "dark" : "light")
        Theme.finishTransition()
        compare(Theme.dark, dark)
    }

    function init() {
        root.taps = 0
        root.trailingClicks = 0
    }
    function cleanupTestCase() {
        Theme.setMode("system")
        Theme.finishTransition()
    }

    function test_sectionLook_data() {
        return [
            { tag: "light", dark: false },
            { tag: "dark", dark: true },
        ]
    }
    function test_sectionLook(data) {
        showTheme(data.dark)
        const section = create(sectionComponent)
        const background = child(section, "sectionBackground")
        const border = child(section, "sectionBorder")
        compare(background.color, Theme.palette.surface)
        compare(background.radius, 16)
        compare(border.border.color, Theme.palette.border)
        compare(border.border.width, 1)
        compare(border.radius, 16)
        // the border is drawn over the rows, never under their highlight
        verify(section.children[section.children.length - 1] === border)

        const icon = child(section, "sectionIcon")
        compare(icon.name, "contrast")
        compare(icon.size, 20)
        compare(icon.color, Theme.palette.primary)
        const title = child(section, "sectionTitle")
        compare(title.text, "Megjelenés")
        compare(title.font.pixelSize, 17)
        compare(title.font.family, Theme.fonts.titleLarge.family)
        compare(title.color, Theme.palette.textPrimary)

        const line = child(section, "sectionLine")
        compare(line.color, Theme.palette.border)
        compare(line.height, 1)
        compare(line.width, section.width)

        const divider = child(child(section, "divider"), "dividerLine")
        compare(divider.color, Theme.palette.border)
        compare(divider.height, 1)
        compare(divider.mapToItem(section, 0, 0).x, 20)
        compare(divider.width, section.width - 40)
    }

    function test_sectionHeadMargins() {
        const section = create(sectionComponent)
        const head = child(section, "sectionHead")
        const icon = child(section, "sectionIcon")
        const title = child(section, "sectionTitle")
        const trailing = child(section, "refresh")
        compare(icon.mapToItem(section, 0, 0).x, 20)
        compare(title.mapToItem(section, 0, 0).x, 20 + 20 + 10)
        // the tallest item of the head (the 40 px button) sets the row: 18 above, 12 below
        compare(trailing.mapToItem(section, 0, 0).y, 18)
        compare(head.height, 18 + trailing.height + 12)
        compare(trailing.mapToItem(section, 0, 0).x + trailing.width, section.width - 16)
        compare(title.mapToItem(section, 0, 0).x + title.width, trailing.mapToItem(section, 0, 0).x)
        compare(child(section, "sectionLine").y, head.height)
    }

    function test_rowsStretchedInOrder() {
        const section = create(sectionComponent)
        const first = child(section, "first")
        const divider = child(section, "divider")
        const last = child(section, "last")
        for (const row of [first, divider, last]) {
            compare(row.width, section.width)
            compare(row.mapToItem(section, 0, 0).x, 0)
        }
        compare(first.mapToItem(section, 0, 0).y, child(section, "sectionHead").height + 1)
        compare(divider.y, first.y + first.height)
        compare(last.y, divider.y + divider.height)
        compare(section.height, last.mapToItem(section, 0, 0).y + last.height)
        // only the row on the card's bottom edge rounds its highlight
        compare(first.inkBottomRadius, 0)
        compare(last.inkBottomRadius, 16)
        section.width = 300
        compare(last.width, 300)
    }

    function test_tileColours_data() {
        return [
            { tag: "light", dark: false, destructive: false },
            { tag: "light destructive", dark: false, destructive: true },
            { tag: "dark", dark: true, destructive: false },
            { tag: "dark destructive", dark: true, destructive: true },
        ]
    }
    function test_tileColours(data) {
        showTheme(data.dark)
        const tile = create(plainTile)
        tile.destructive = data.destructive
        compare(child(tile, "tileIcon").color, data.destructive ? Theme.palette.danger : Theme.palette.textMuted)
        compare(child(tile, "tileTitle").color, data.destructive ? Theme.palette.danger : Theme.palette.textPrimary)
        // the subtitle stays muted either way
        compare(child(tile, "tileSubtitle").color, Theme.palette.textMuted)
        compare(child(tile, "tileSubtitle").font.pixelSize, 13)
        compare(child(tile, "tileTitle").font.weight, Font.DemiBold)
        compare(child(tile, "tileIcon").size, 20)
    }

    function test_tileGeometry() {
        const tile = create(plainTile)
        const icon = child(tile, "tileIcon")
        const title = child(tile, "tileTitle")
        const subtitle = child(tile, "tileSubtitle")
        compare(icon.mapToItem(tile, 0, 0).x, 20)
        compare(title.mapToItem(tile, 0, 0).x, 20 + 20 + 14)
        compare(subtitle.mapToItem(tile, 0, 0).y, title.mapToItem(tile, 0, 0).y + title.height + 2)
        compare(title.mapToItem(tile, 0, 0).y, 14)
        compare(tile.height, 14 + title.height + 2 + subtitle.height + 14)
        compare(title.mapToItem(tile, 0, 0).x + title.width, tile.width - 20)
        // without a subtitle the row is the title alone
        tile.subtitle = ""
        compare(subtitle.visible, false)
        tryCompare(tile, "height", 14 + Math.max(20, title.height) + 14)
    }

    function test_tileEnd_data() {
        return [
            { tag: "neither tappable nor trailing", component: plainTile, chevron: false, trailing: false, reacts: false },
            { tag: "tappable", component: tapTile, chevron: true, trailing: false, reacts: true },
            { tag: "tappable and trailing", component: tapAndTrailingTile, chevron: false, trailing: true, reacts: true },
            { tag: "trailing only", component: trailingOnlyTile, chevron: false, trailing: true, reacts: false },
        ]
    }
    function test_tileEnd(data) {
        const tile = create(data.component)
        compare(child(tile, "tileChevron").visible, data.chevron)
        if (data.chevron) {
            compare(child(tile, "tileChevron").name, "chevron_right")
            compare(child(tile, "tileChevron").color, Theme.palette.textMuted)
            const chevron = child(tile, "tileChevron")
            compare(chevron.mapToItem(tile, 0, 0).x + chevron.width, tile.width - 20)
        }
        compare(tile.hasTrailing, data.trailing)
        if (data.trailing) {
            const button = child(tile, "trailingButton")
            compare(button.visible, true)
            compare(button.mapToItem(tile, 0, 0).x + button.width, tile.width - 20)
            // the trailing control keeps its own clicks
            mouseClick(button)
            compare(root.trailingClicks, 1)
            compare(root.taps, 0)
        }
        // a click on the row's text
        mouseClick(child(tile, "tileTitle"))
        compare(root.taps, data.reacts ? 1 : 0)
        compare(child(tile, "tileButton").enabled, data.reacts)
    }

    function test_tileKeys_data() {
        return [
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
        ]
    }
    function test_tileKeys(data) {
        const tile = create(tapTile)
        const other = create(plainTile)
        tile.forceActiveFocus(Qt.TabFocusReason)
        verify(tile.activeFocus)
        verify(child(tile, "tileButton").visualFocus)
        keyClick(data.key)
        compare(root.taps, 1)
        // a row that is not tappable takes no focus
        other.forceActiveFocus(Qt.TabFocusReason)
        verify(!child(other, "tileButton").activeFocus)
    }
}
}
