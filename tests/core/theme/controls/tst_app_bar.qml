import QtQuick
import QtTest
import Veltrin.Theme

Item {
    id: root
    width: 480
    height: 200

    AppBar {
        id: bar
        width: parent.width
        title: "Profil"
        leading: IconButton { id: back; iconName: "arrow_back"; toolTip: "Vissza" }
        IconButton { id: action; iconName: "logout"; toolTip: "Kijelentkezés" }
        IconButton { id: danger; iconName: "delete"; toolTip: "Törlés"; color: Theme.colors.error }
    }
    IconButton { id: loose; y: 100; iconName: "edit"; toolTip: "Szerkesztés" }

    TestCase {
        name: "AppBar"
        when: windowShown

        function cleanup() {
            Theme.clearPreview()
            Theme.finishTransition()
        }

        function test_bar_colours_data() {
            return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
        }
        function test_bar_colours(data) {
            Theme.setDarkForPreview(data.dark)
            Theme.finishTransition()
            compare(bar.background.color, Theme.components.appBarBackground)
            compare(bar.background.color, Theme.palette.background)
            compare(back.color, Theme.palette.textPrimary, "leading icon in the bar's foreground")
            compare(action.color, Theme.palette.textPrimary, "action icon in the bar's foreground")
            compare(danger.color, Theme.colors.error, "an explicit colour wins")
            compare(loose.color, Theme.colors.onSurfaceVariant, "outside a bar: the icon-button default")
        }

        function test_bar_layout() {
            compare(bar.height, 64)
            const title = findChild(bar, "appBarTitle")
            verify(title)
            compare(title.text, "Profil")
            compare(title.font.family, "Sora")
            compare(title.font.pixelSize, 20)
            compare(title.font.weight, 600)
            verify(title.mapToItem(root, 0, 0).x > back.mapToItem(root, back.width, 0).x, "title after the back button")
            verify(action.mapToItem(root, 0, 0).x > title.mapToItem(root, 0, 0).x, "actions at the end")
            compare(back.Accessible.name, "Vissza")
        }
    }
}
