// TwoFactorDialogs: the openers of the two-factor dialogs for a page.
//   showTwoFactorSetupDialog(done), showTwoFactorDisableDialog(done): open the
//   dialog and call done(result) when it has closed: true on success, false
//   for "Mégse", undefined when the disable dialog was tapped away. A dialog
//   is made for each opening and released after it closes.
//   snackHost: where the dialogs' snack bars go; also the item of the window
//              the dialogs belong to
pragma ComponentBehavior: Bound

import QtQuick
import Veltrin.Profile

QtObject {
    id: openers
    property Item snackHost: null
    // the dialog on screen, if any
    property var current: null

    readonly property Component _setup: Component { TwoFactorSetupDialog {} }
    readonly property Component _disable: Component { TwoFactorDisableDialog {} }

    function _open(component, properties, done) {
        const dialog = component.createObject(openers.snackHost, properties)
        if (!dialog) return null
        openers.current = dialog
        dialog.finished.connect(result => {
            if (openers.current === dialog) openers.current = null
            dialog.destroy()
            if (done) done(result)
        })
        dialog.open()
        return dialog
    }
    function showTwoFactorSetupDialog(done) {
        return _open(_setup, { snackHost: openers.snackHost }, done)
    }
    function showTwoFactorDisableDialog(done) {
        return _open(_disable, {}, done)
    }
}
