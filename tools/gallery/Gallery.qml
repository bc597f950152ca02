// The design system on one screen: every control of Veltrin.Controls in the
// theme of its engine. The gallery executable opens one window per theme side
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

    width: 800
    height: 1100
    visible: true
    title: "VeltrinCRM – " + (Theme.dark ? "sötét" : "világos")
    color: Theme.components.pageBackground

    component SectionTitle: Text {
        font: Theme.fonts.titleSmall
        color: Theme.palette.textMuted
        Layout.topMargin: 6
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
                        width: 22
                        height: 22
                        strokeWidth: 2.4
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
