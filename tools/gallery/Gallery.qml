// The design system on one screen: every control of Veltrin.Controls and
// every token of the theme (palette, fixed colours, type roles, text sizes,
// spacing, corners, strokes, component sizes) in the theme of its engine. The
// gallery executable opens one window per theme side
// by side.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Veltrin.Theme

Window {
    id: window
    property bool snackOnStart: true
    // "dialog", "sheet", "fullsheet", "menu" or "focus" (keyboard focus on an
    // icon button, with its tooltip): opened at start, for screenshots
    property string openOnStart: ""

    width: 1560
    height: 1100
    visible: true
    title: "VeltrinCRM – " + (Theme.dark ? "sötét" : "világos")
    color: Theme.components.pageBackground

    component SectionTitle: Text {
        font: Theme.fonts.titleSmall
        color: Theme.palette.textMuted
        Layout.topMargin: 6
    }

    // The names of a token group, read from the group itself so that a new
    // token shows without an edit here.
    function tokenNames(group, kind) {
        return Object.keys(group).filter(name => {
            const value = group[name]
            if (name === "objectName" || typeof value === "function") return false
            if (kind === "color") return value !== null && typeof value === "object" && value.a !== undefined
            if (kind === "font") return value !== null && typeof value === "object" && value.pixelSize !== undefined
            return typeof value === "number"
        })
    }

    component Swatch: Column {
        property string name
        property color value
        width: 88
        spacing: 2
        Rectangle {
            width: parent.width
            height: 20
            radius: 6
            color: parent.value
            border.width: 1
            border.color: Theme.components.dividerColor
        }
        Text {
            width: parent.width
            text: parent.name
            elide: Text.ElideRight
            font: Theme.fonts.labelSmall
            color: Theme.palette.textPrimary
        }
    }

    AppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Dizájnrendszer – " + (Theme.dark ? "sötét" : "világos")
        leading: IconButton {
            iconName: "arrow_back"
            toolTip: "Vissza"
        }
        IconButton {
            iconName: Theme.dark ? "light_mode" : "dark_mode"
            toolTip: "Téma váltása"
            onClicked: Theme.setDarkForPreview(!Theme.dark)
        }
        IconButton {
            iconName: "more_vert"
            toolTip: "Továbbiak"
        }
    }

    Rectangle {
        anchors.top: appBar.bottom
        width: parent.width
        height: 1
        color: Theme.components.dividerColor
    }

    RowLayout {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 20

        // ---- left column: actions and inputs ----
        ColumnLayout {
            Layout.preferredWidth: 360
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { text: "Gombok" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                FilledButton { text: "Bejelentkezés" }
                FilledButton { text: "Mentés"; iconName: "check" }
                FilledButton { text: "Letiltva"; enabled: false }
                OutlinedButton { text: "Mégse" }
                OutlinedButton { text: "Letiltva"; enabled: false }
                TextButton { text: "Elfelejtett jelszó?" }
                TextButton { text: "Törlés"; color: Theme.colors.error; iconName: "delete" }
                TextButton { text: "Letiltva"; enabled: false }
                FilledButton {
                    id: busyButton
                    implicitWidth: 160
                    text: ""
                    ProgressRing {
                        anchors.centerIn: parent
                        width: Theme.sizes.spinnerXs
                        height: Theme.sizes.spinnerXs
                        strokeWidth: Theme.stroke.spinner
                        color: "white"
                    }
                    Accessible.name: "Betöltés"
                }
            }

            SectionTitle { text: "Ikongombok" }
            Row {
                spacing: 4
                IconButton { id: editButton; iconName: "edit"; toolTip: "Szerkesztés" }
                IconButton { iconName: "content_copy"; toolTip: "Másolás" }
                IconButton { iconName: "favorite"; toolTip: "Kedvenc"; checkable: true; checked: true }
                IconButton { iconName: "delete"; toolTip: "Törlés"; enabled: false }
                AppIcon { name: "verified_user"; color: Theme.palette.primary; anchors.verticalCenter: parent.verticalCenter }
                AppIcon { name: "mail"; outlined: true; anchors.verticalCenter: parent.verticalCenter }
            }

            SectionTitle { text: "Beviteli mezők" }
            InputField {
                Layout.fillWidth: true
                placeholderText: "E-mail cím"
                leadingIconName: "mail"
            }
            InputField {
                id: focusedField
                Layout.fillWidth: true
                text: "anna.kovacs@example.com"
            }
            InputField {
                Layout.fillWidth: true
                text: "hibás-cím"
                errorText: "Érvénytelen e-mail cím"
            }
            InputField {
                id: passwordField
                Layout.fillWidth: true
                password: true
                text: "titok123"
                supportingText: "Legalább 8 karakter"
                trailing: IconButton {
                    iconName: passwordField.passwordVisible ? "visibility_off" : "visibility"
                    toolTip: passwordField.passwordVisible ? "Jelszó elrejtése" : "Jelszó megjelenítése"
                    onClicked: passwordField.passwordVisible = !passwordField.passwordVisible
                }
            }
            InputField {
                Layout.fillWidth: true
                placeholderText: "Letiltott mező"
                enabled: false
            }

            SectionTitle { text: "Kapcsoló és legördülő lista" }
            RowLayout {
                spacing: 12
                ToggleSwitch { checked: true }
                ToggleSwitch { checked: false }
                ToggleSwitch { checked: true; enabled: false }
                ToggleSwitch { checked: false; enabled: false }
            }
            ToggleSwitch {
                Layout.fillWidth: true
                text: "Kétlépcsős azonosítás"
                checked: true
            }
            DropdownSelect {
                id: dropdown
                Layout.fillWidth: true
                model: ["Rendszer", "Világos", "Sötét"]
                currentIndex: Theme.dark ? 2 : 1
            }

            SectionTitle { text: "Értesítés" }
            SnackbarHost {
                id: snackHost
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 80
                duration: 3600000
            }
        }

        // ---- right column: surfaces and feedback ----
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { text: "Kártya és kijelölhető szöveg" }
            SurfaceCard {
                Layout.fillWidth: true
                outlined: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 6
                    Text {
                        text: "Helyreállító kódok"
                        font: Theme.fonts.titleLarge
                        color: Theme.palette.textPrimary
                    }
                    SelectableText {
                        Layout.fillWidth: true
                        text: "A7K2-9QXP  M3ZD-4RTW  B8LN-6YHC"
                        font.family: "monospace"
                        font.pixelSize: 14
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Őrizd meg biztonságos helyen."
                        font: Theme.fonts.bodySmall
                        color: Theme.palette.textMuted
                        wrapMode: Text.Wrap
                    }
                }
            }

            SectionTitle { text: "Folyamatjelzők" }
            Row {
                spacing: 20
                ProgressRing {}
                ProgressRing { width: 32; height: 32; strokeWidth: 3; color: Theme.palette.accent }
                ProgressRing { indeterminate: false; value: 0.65 }
            }

            SectionTitle { text: "Frissíthető lista" }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 130
                radius: 12
                color: Theme.components.cardColor
                border.color: Theme.components.dividerColor
                clip: true
                RefreshList {
                    id: refreshList
                    anchors.fill: parent
                    anchors.margins: 1
                    refreshing: true
                    model: ["MacBook Pro · Budapest", "iPhone 15 · Szeged", "Linux munkaállomás · Győr"]
                    delegate: Item {
                        id: row
                        required property string modelData
                        width: ListView.view.width
                        height: 48
                        Text {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData
                            font: Theme.fonts.bodyMedium
                            color: Theme.palette.textPrimary
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.components.dividerColor
                        }
                    }
                    onRefresh: {
                        refreshing = true
                        refreshDone.restart()
                    }
                    Timer { id: refreshDone; interval: 1500; onTriggered: refreshList.refreshing = false }
                }
            }

            SectionTitle { text: "Hibaszöveg" }
            ErrorText {
                Layout.fillWidth: true
                message: "Mezőhiba a mező alatt."
            }
            ErrorText {
                Layout.fillWidth: true
                message: "Rögzített hibaszín egy párbeszédablakban."
                tone: Theme.fixed.danger
                font: Qt.font({ family: Theme.fonts.bodySmall.family, pixelSize: Theme.textSizes.sm })
            }
            ErrorText {
                Layout.fillWidth: true
                message: "Hibás jelenlegi jelszó."
                boxed: true
                tone: Theme.fixed.danger
                font: Theme.fonts.bodyMedium
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.lineHeights.bodyMedium
            }

            SectionTitle { text: "Párbeszédablak" }
            Rectangle {
                id: dialogStage
                Layout.fillWidth: true
                Layout.preferredHeight: 230
                radius: 12
                color: Theme.components.pageBackground
                border.color: Theme.components.dividerColor

                // in-place preview: a non-modal copy placed inside this frame
                ModalDialog {
                    id: dialogPreview
                    parent: dialogStage
                    modal: false
                    dim: false
                    dismissible: false
                    width: Math.max(280, parent.width - 40)
                    title: "Kétlépcsős azonosítás kikapcsolása"
                    Text {
                        width: parent.width
                        text: "Add meg a hitelesítő alkalmazás kódját."
                        font: Theme.fonts.bodyMedium
                        color: Theme.palette.textMuted
                        wrapMode: Text.Wrap
                    }
                    actions: [
                        TextButton { text: "Mégse" },
                        TextButton { text: "Kikapcsolás"; color: Theme.colors.error }
                    ]
                }
            }

            SectionTitle { text: "Alsó lap" }
            Rectangle {
                id: sheetStage
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 12
                color: Theme.components.pageBackground
                border.color: Theme.components.dividerColor
                clip: true

                Row {
                    x: 8
                    y: 8
                    spacing: 4
                    TextButton { text: "Ablak"; onClicked: realDialog.open() }
                    TextButton { text: "Lap"; onClicked: realSheet.open() }
                    TextButton { text: "Értesítés"; onClicked: snackHost.showMessage("A beállítás elmentve.") }
                }

                BottomSheet {
                    id: sheetPreview
                    parent: sheetStage
                    modal: false
                    dim: false
                    dismissible: false
                    maxWidth: parent.width - 24
                    Column {
                        width: parent.width
                        spacing: 8
                        Text {
                            text: "Név módosítása"
                            font: Theme.fonts.titleLarge
                            color: Theme.palette.textPrimary
                        }
                        InputField { width: parent.width; text: "Kovács Anna" }
                    }
                }
            }
        }

        // ---- third column: the tokens ----
        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { text: "Paletta (Theme.palette)" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: window.tokenNames(Theme.palette, "color").sort()
                    Swatch { required property string modelData; name: modelData; value: Theme.palette[modelData] }
                }
            }

            SectionTitle { text: "Rögzített színek (Theme.fixed)" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: window.tokenNames(Theme.fixed, "color")
                    Swatch { required property string modelData; name: modelData; value: Theme.fixed[modelData] }
                }
            }

            SectionTitle { text: "Típusszerepek (Theme.fonts)" }
            Grid {
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 8
                rowSpacing: 2
                Repeater {
                    model: window.tokenNames(Theme.fonts, "font")
                                 .sort((a, b) => Theme.fonts[b].pixelSize - Theme.fonts[a].pixelSize)
                    Column {
                        id: role
                        required property string modelData
                        width: 92
                        Text {
                            text: "Aa"
                            font: Theme.fonts[role.modelData]
                            color: Theme.palette.textPrimary
                        }
                        Text {
                            width: parent.width
                            text: role.modelData + " " + Theme.fonts[role.modelData].pixelSize
                            elide: Text.ElideRight
                            font: Theme.fonts.labelSmall
                            color: Theme.palette.textMuted
                        }
                    }
                }
            }

            SectionTitle { text: "Betűméretek (Theme.textSizes)" }
            Flow {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: window.tokenNames(Theme.textSizes, "number")
                    // FineText: the fractional steps show at their true size
                    FineText {
                        required property string modelData
                        text: modelData + " " + Theme.textSizes[modelData]
                        family: Theme.fonts.bodyMedium.family
                        pixelSize: Theme.textSizes[modelData]
                        color: Theme.palette.textPrimary
                        width: implicitWidth
                        height: implicitHeight
                    }
                }
            }

            SectionTitle { text: "Térközök (Theme.spacing)" }
            Column {
            spacing: 2
            Repeater {
                model: window.tokenNames(Theme.spacing, "number")
                Row {
                    required property string modelData
                    spacing: 8
                    height: 12
                    Text {
                        width: 60
                        text: parent.modelData
                        font: Theme.fonts.labelSmall
                        color: Theme.palette.textMuted
                    }
                    Rectangle {
                        width: Theme.spacing[parent.modelData]
                        height: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.palette.primary
                    }
                    Text {
                        text: Theme.spacing[parent.modelData]
                        font: Theme.fonts.labelSmall
                        color: Theme.palette.textMuted
                    }
                }
            }
            }
        }
        // ---- fourth column: shapes, strokes and component sizes ----
        ColumnLayout {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { text: "Sarkok (Theme.shape)" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: window.tokenNames(Theme.shape, "number")
                    Column {
                        id: corner
                        required property string modelData
                        spacing: 2
                        Rectangle {
                            width: 56
                            height: 40
                            radius: Theme.shape[corner.modelData]
                            color: Theme.palette.surface
                            border.width: Theme.stroke.hairline
                            border.color: Theme.palette.primary
                        }
                        Text {
                            text: corner.modelData + " " + Theme.shape[corner.modelData]
                            font: Theme.fonts.labelSmall
                            color: Theme.palette.textMuted
                        }
                    }
                }
            }

            SectionTitle { text: "Vonalak (Theme.stroke)" }
            Repeater {
                model: window.tokenNames(Theme.stroke, "number")
                Row {
                    id: stroke
                    required property string modelData
                    spacing: 8
                    Text {
                        width: 90
                        text: stroke.modelData + " " + Theme.stroke[stroke.modelData]
                        font: Theme.fonts.labelSmall
                        color: Theme.palette.textMuted
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        height: Theme.stroke[stroke.modelData]
                        color: Theme.palette.textPrimary
                    }
                }
            }

            SectionTitle { text: "Méretek (Theme.sizes)" }
            Column {
                spacing: 2
                Repeater {
                    model: window.tokenNames(Theme.sizes, "number")
                    Row {
                        id: size
                        required property string modelData
                        spacing: 8
                        height: 12
                        Text {
                            width: 130
                            text: size.modelData
                            font: Theme.fonts.labelSmall
                            color: Theme.palette.textMuted
                        }
                        // the wide ones (content and window widths) at a tenth
                        Rectangle {
                            readonly property bool tenth: Theme.sizes[size.modelData] > 200
                            width: tenth ? Theme.sizes[size.modelData] / 10 : Theme.sizes[size.modelData]
                            height: 10
                            anchors.verticalCenter: parent.verticalCenter
                            color: tenth ? Theme.palette.textMuted : Theme.palette.primary
                        }
                        Text {
                            text: Theme.sizes[size.modelData] + (Theme.sizes[size.modelData] > 200 ? " (1:10)" : "")
                            font: Theme.fonts.labelSmall
                            color: Theme.palette.textMuted
                        }
                    }
                }
            }
        }
    }

    ModalDialog {
        id: realDialog
        title: "Kijelentkezés"
        Text {
            width: parent.width
            text: "Biztosan kijelentkezel az összes többi eszközről?"
            font: Theme.fonts.bodyMedium
            color: Theme.palette.textMuted
            wrapMode: Text.Wrap
        }
        actions: [
            TextButton { text: "Mégse"; onClicked: realDialog.close() },
            TextButton { text: "Kijelentkezés"; onClicked: realDialog.close() }
        ]
    }

    BottomSheet {
        id: realSheet
        Column {
            width: parent.width
            spacing: 12
            Text {
                text: "E-mail cím módosítása"
                font: Theme.fonts.titleLarge
                color: Theme.palette.textPrimary
            }
            InputField { width: parent.width; placeholderText: "Új e-mail cím" }
            FilledButton { text: "Mentés"; onClicked: realSheet.finish(true) }
        }
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            dialogPreview.open()
            sheetPreview.open()
            focusedField.field.forceActiveFocus()
            if (window.snackOnStart)
                snackHost.showMessage("Sikeres mentés.")
            if (window.openOnStart === "dialog")
                realDialog.open()
            else if (window.openOnStart === "sheet")
                realSheet.open()
            else if (window.openOnStart === "fullsheet") {
                realSheet.fullHeight = true
                realSheet.open()
            } else if (window.openOnStart === "menu") {
                dropdown.popup.open()
            } else if (window.openOnStart === "focus") {
                editButton.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }
}
