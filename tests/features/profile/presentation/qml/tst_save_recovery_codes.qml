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
        compare(snacks[0], "Nem sikerült menteni a fájlt.")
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
