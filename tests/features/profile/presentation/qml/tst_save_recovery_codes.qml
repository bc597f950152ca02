import QtQuick
import QtTest
import Veltrin.App
import Veltrin.Auth
import Veltrin.Profile

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: buttonComponent
        SaveRecoveryCodesButton { codes: ["ab12-cd34", "ef56-gh78"] }
    }

    Component {
        id: viewComponent
        RecoveryCodesView { width: 380; height: 500; codes: ["ab12-cd34", "ef56-gh78"] }
    }

TestCase {
    name: "SaveRecoveryCodesButton"
    when: windowShown

    // Every line of codes sits centred in the box, the last, shorter one too.
    function test_codeLinesCentred_data() {
        return [ { tag: "ten codes", count: 10 }, { tag: "seven codes", count: 7 }, { tag: "one code", count: 1 } ]
    }
    function test_codeLinesCentred(data) {
        const codes = []
        for (let i = 0; i < data.count; ++i) codes.push("ab" + i + "c-d" + i + "ef")
        const view = createTemporaryObject(viewComponent, root, { codes: codes })
        waitForRendering(view)
        const box = findChild(view, "recoveryCodesBox")
        const lines = findChild(view, "recoveryCodeLines")
        verify(lines.children.length > 1 || data.count === 1)
        const rows = []
        for (let i = 0; i < lines.children.length; ++i) {
            const row = lines.children[i]
            if (row.width > 0 && row.visible && row.children.length > 0) rows.push(row)
        }
        verify(rows.length >= 1)
        let shown = 0
        for (const row of rows) {
            const centre = row.mapToItem(box, row.width / 2, 0).x
            verify(Math.abs(centre - box.width / 2) <= 1, "line centred: " + centre + " of " + box.width)
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "recoveryCode") ++shown
        }
        compare(shown, data.count)
        if (data.count === 10) verify(rows[rows.length - 1].children.length - 1 < rows[0].children.length - 1,
                                      "a shorter last line")
    }

    // The recovery-codes screen offers it between copying and leaving, and
    // passes its outcome on to the dialog's snack bar.
    function test_inTheRecoveryCodesView() {
        const view = createTemporaryObject(viewComponent, root)
        const save = findChild(view, "saveCodesButton")
        verify(save && save.visible)
        compare(save.text, "Mentés fájlba")
        compare(save.codes, ["ab12-cd34", "ef56-gh78"])
        const copy = findChild(view, "copyCodesButton")
        const done = findChild(view, "codesSavedButton")
        verify(copy.y < save.y && save.y < done.y)
        const said = []
        view.snack.connect(message => said.push(message))
        save.snack("Kódok fájlba mentve.")
        compare(said, ["Kódok fájlba mentve."])
    }

    function test_savePanelAndOutcome() {
        verify(Backend.settle())
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const button = createTemporaryObject(buttonComponent, root)
        compare(button.text, "Mentés fájlba")
        compare(button.Accessible.name, "Mentés fájlba")
        const snacks = []
        button.snack.connect(message => snacks.push(message))

        mouseClick(button)
        const loader = findChild(button, "savePanelLoader")
        tryVerify(() => loader.item !== null && loader.item.visible)
        const panel = loader.item
        verify(panel.selectedFile.toString().endsWith("/veltrincrm-tartalek-kodok.txt"), panel.selectedFile)
        // Cancelled: nothing written, nothing said.
        panel.reject()
        wait(50)
        compare(snacks.length, 0)
        compare(button.saver.busy, false)

        // Chosen: the file, and the word that it was saved.
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => panel.visible)
        // The person picks a file in the panel (the panel's answer, as its
        // accepted() gives it).
        button.saver.panel.accept(Backend.scratchUrl("kodok.txt"))
        panel.close()
        tryCompare(snacks, "length", 1)
        compare(snacks[0], "Kódok fájlba mentve.")
        const text = Backend.scratchText("kodok.txt").split("\n")
        verify(text[0].startsWith("VeltrinCRM tartalék kódok – anna@example.com – "), text[0])
        compare(text.slice(1), ["ab12-cd34", "ef56-gh78", ""])
        Backend.signOut()
    }

    // Qt's own panel as a person uses it: moving up a folder selects the
    // folder left, and the name field must still hold the proposed name.
    function visualChild(item, test) {
        if (test(item)) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = visualChild(item.children[i], test)
            if (found) return found
        }
        return null
    }
    function test_folderUpKeepsTheName() {
        verify(Backend.settle())
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const button = createTemporaryObject(buttonComponent, root)
        mouseClick(button)
        const loader = findChild(button, "savePanelLoader")
        tryVerify(() => loader.item !== null && loader.item.visible)
        const top = root.Window.window.contentItem
        let bar = null
        tryVerify(() => (bar = visualChild(top, it => String(it).indexOf("FolderBreadcrumbBar") >= 0 && it.visible)))
        const nameField = visualChild(top, it => it.objectName === "fileNameTextField" && it.visible)
        verify(nameField)
        compare(nameField.text, "veltrincrm-tartalek-kodok.txt")
        const folder = loader.item.currentFolder.toString()
        mouseClick(bar.upButton)
        tryVerify(() => loader.item.currentFolder.toString() !== folder)
        wait(50)
        compare(nameField.text, "veltrincrm-tartalek-kodok.txt")
        verify(loader.item.selectedFile.toString().endsWith("/veltrincrm-tartalek-kodok.txt"), loader.item.selectedFile)
        const accept = visualChild(top, it => String(it).indexOf("Button") >= 0 && it.text === "Mentés" && it.visible)
        verify(accept, "the accept button reads Mentés")
        button.saver.panel.reject()
        loader.item.close()
        wait(50)
        Backend.signOut()
    }

    // A panel that goes away without an answer, or cannot be loaded at all,
    // ends the save with its failure message instead of leaving it waiting.
    function test_panelWithoutAnAnswer_data() {
        return [ { tag: "gone without an answer", broken: false },
                 { tag: "panel fails to load", broken: true } ]
    }
    function test_panelWithoutAnAnswer(data) {
        verify(Backend.settle())
        verify(Backend.signIn("Kovács Anna", "anna@example.com"))
        const button = createTemporaryObject(buttonComponent, root)
        const snacks = []
        button.snack.connect(message => snacks.push(message))
        const loader = findChild(button, "savePanelLoader")
        if (data.broken) {
            ignoreWarning(new RegExp("NoSuchPanel"))
            loader.source = "NoSuchPanel.qml"
        }
        mouseClick(button)
        if (!data.broken) {
            tryVerify(() => loader.item !== null && loader.item.visible)
            loader.active = false
        }
        tryCompare(snacks, "length", 1)
        compare(snacks[0], "Nem sikerült menteni a fájlt: a mentési ablak nem nyílt meg.")
        compare(button.saver.busy, false)
        // and it can be asked again
        if (!data.broken) {
            mouseClick(button)
            tryVerify(() => loader.item !== null && loader.item.visible)
            button.saver.panel.reject()
            loader.item.close()
            wait(50)
            compare(snacks.length, 1)
            compare(button.saver.busy, false)
        }
        Backend.signOut()
    }
}
}
