// CrmApp: the application window. The router decides the pages; the Theme
// singleton carries the light and dark themes, the mode and the 200 ms fade.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Veltrin.Theme
import Veltrin.Profile
import Veltrin.App

Window {
    id: window
    width: Theme.sizes.windowWidth
    height: Theme.sizes.windowHeight
    minimumWidth: Theme.sizes.windowMinWidth
    minimumHeight: Theme.sizes.windowMinHeight
    // Shown once the stored theme is known (waited for 300 ms at most): with
    // dark stored, the first frame was light and then faded through grey.
    visible: Theme.ready || !themeWait.running
    title: "VeltrinCRM"
    color: Theme.palette.background

    Timer { id: themeWait; interval: 300; running: true }

    readonly property alias pages: pages
    readonly property alias notices: notices

    function show(transition, location) {
        const url = App.router.pageUrl(location)
        const properties = App.router.pageProperties(location)
        if (transition === AppRouter.Push) {
            pages.push(url, properties)
        } else if (transition === AppRouter.Pop) {
            leave(pages.depth - 1)
            pages.pop()
        } else if (pages.depth === 0) {
            pages.push(url, properties, T.StackView.Immediate)
        } else {
            // The splash gives way at once: nobody asked for that page change,
            // and the first page is there a slide sooner.
            const fromSplash = pages.depth === 1 && pages.currentItem && pages.currentItem.objectName === "splashScreen"
            leave(0)
            pages.replace(null, url, properties, fromSplash ? T.StackView.Immediate : T.StackView.Transition)
        }
        tellStorageNotice()
    }

    // A sign-in that the keychain could not keep is told once: over the page
    // that follows it, or when its write fails later.
    function tellStorageNotice() {
        const notice = App.takeStorageNotice()
        if (notice.length > 0) notices.showMessage(notice)
    }

    // Pages from index `from` up leave the stack. They stay alive while they
    // slide out, so they are told now: a reply arriving meanwhile is dropped.
    function leave(from) {
        for (let i = pages.depth - 1; i >= from; --i) {
            const page = pages.get(i, T.StackView.DontLoad)
            if (page && typeof page.leave === "function") page.leave()
        }
    }

    // Until start-up has settled the device record and the IP address the
    // window shows only its page colour; the router starts after that.
    // The templates' stack with the desktop style's slides: the style's own
    // module would be loaded for this alone, before the first frame.
    T.StackView {
        id: pages
        anchors.fill: parent
        focus: true
        readonly property real slide: mirrored ? -width : width
        pushEnter: Transition { XAnimator { from: pages.slide; to: 0; duration: 400; easing.type: Easing.OutCubic } }
        pushExit: Transition { XAnimator { from: 0; to: -pages.slide; duration: 400; easing.type: Easing.OutCubic } }
        popEnter: Transition { XAnimator { from: -pages.slide; to: 0; duration: 400; easing.type: Easing.OutCubic } }
        popExit: Transition { XAnimator { from: 0; to: pages.slide; duration: 400; easing.type: Easing.OutCubic } }
        replaceEnter: Transition { XAnimator { from: pages.slide; to: 0; duration: 400; easing.type: Easing.OutCubic } }
        replaceExit: Transition { XAnimator { from: 0; to: -pages.slide; duration: 400; easing.type: Easing.OutCubic } }
        Component.onCompleted: if (App.started) window.show(AppRouter.Replace, App.router.location)
    }

    Connections {
        target: App
        function onStartedChanged() { window.show(AppRouter.Replace, App.router.location) }
        function onStorageNoticeReady() { window.tellStorageNotice() }
    }

    Connections {
        target: App.started ? App.router : null
        function onNavigated(transition, location) { window.show(transition, location) }
    }

    // Back for pushed pages (Alt+Left).
    Shortcut {
        sequences: App.backShortcuts
        enabled: App.started && App.router.canGoBack
        onActivated: App.router.back()
    }

    // Above every page, so the bar stays while the pages change under it.
    SnackbarHost {
        id: notices
        objectName: "windowNotices"
        anchors.fill: parent
        z: 1
    }

    Loader {
        id: imageDialog
        objectName: "imageDialogLoader"
        active: false
        source: "ImageFileDialog.qml"
        // no panel to pick in: the pick ends with its failure message
        onStatusChanged: if (status === Loader.Error && App.imagePicker) App.imagePicker.panelLost()
    }

    // The first request loads the dialog, which opens itself and answers later ones.
    Connections {
        target: App.imagePicker
        ignoreUnknownSignals: true
        function onOpenRequested() {
            if (imageDialog.status === Loader.Error) App.imagePicker.panelLost()
            else imageDialog.active = true
        }
    }
}
