// The confirmation notice at /verify-email; `email` comes from the location.
import QtQuick
import QtQuick.Layouts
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
        services: AuthServices
        email: page.email
        onSnack: (message) => page.snackbar.showMessage(message)
    }

    ColumnLayout {
        spacing: 0
        width: parent.width

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoRow.height + 2 * Theme.spacing.xl
            radius: Theme.shape.md
            color: Theme.fixed.brandInfoFill

            Row {
                id: infoRow
                x: Theme.spacing.xl
                y: Theme.spacing.xl
                width: parent.width - 2 * Theme.spacing.xl
                spacing: Theme.spacing.md
                AppIcon {
                    id: mailIcon
                    objectName: "addressIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mark_email_unread"
                    color: Theme.fixed.brand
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
        FilledButton {
            objectName: "proceedButton"
            Layout.topMargin: Theme.spacing.xxl
            Layout.fillWidth: true
            focus: true
            text: "Tovább a bejelentkezéshez"
            onClicked: verifyForm.proceed()
        }
        TextButton {
            objectName: "resendButton"
            Layout.topMargin: Theme.spacing.sm
            Layout.fillWidth: true
            text: "Email újraküldése"
            onClicked: verifyForm.resend()
        }
    }
}
