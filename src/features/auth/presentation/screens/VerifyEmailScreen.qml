// The confirmation notice at /verify-email; `email` comes from the location.
import QtQuick
import Veltrin.Theme
import Veltrin.Auth

AuthShell {
    id: page
    objectName: "verifyEmailScreen"
    property string email: ""
    readonly property alias form: verifyForm
    title: "Erősítsd meg az emailed"
    subtitle: "Küldtünk egy megerősítő linket. Nyisd meg az emailedet, kattints a linkre, majd jelentkezz be."
    onLeaving: verifyForm.close()

    VerifyEmailForm {
        id: verifyForm
        email: page.email
        onSnack: (message) => page.snackbar.showMessage(message)
    }

    Column {
        width: parent.width

        Rectangle {
            width: parent.width
            height: infoRow.height + 40
            radius: 12
            color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.08)

            Row {
                id: infoRow
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12
                AppIcon {
                    id: mailIcon
                    objectName: "addressIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mark_email_unread"
                    color: "#FF4F5BD5"
                }
                Text {
                    objectName: "addressText"
                    width: infoRow.width - mailIcon.width - infoRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: verifyForm.displayAddress
                    font.family: Theme.fonts.bodyMedium.family
                    font.pixelSize: Theme.fonts.bodyMedium.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                    wrapMode: Text.Wrap
                }
            }
        }
        Item { width: 1; height: 24 }
        FilledButton {
            objectName: "proceedButton"
            width: parent.width
            focus: true
            text: "Tovább a bejelentkezéshez"
            onClicked: verifyForm.proceed()
        }
        Item { width: 1; height: 8 }
        TextButton {
            objectName: "resendButton"
            width: parent.width
            text: "Email újraküldése"
            onClicked: verifyForm.resend()
        }
    }
}
