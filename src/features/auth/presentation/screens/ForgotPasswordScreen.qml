// The reset-link request at /forgot-password; after a successful request the
// same page shows its confirmation for good.
import QtQuick
import Veltrin.Theme
import Veltrin.Auth

AuthShell {
    id: page
    objectName: "forgotPasswordScreen"
    readonly property alias form: forgotForm
    title: forgotForm.sent ? "Nézd meg a postafiókod" : "Elfelejtett jelszó"
    subtitle: forgotForm.sent
              ? "Ha létezik fiók ezzel az email címmel, küldtünk egy jelszó-visszaállító linket."
              : "Add meg az email címed, és küldünk egy visszaállító linket."
    onLeaving: forgotForm.close()

    ForgotPasswordForm {
        id: forgotForm
        email: emailField.text
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
        onCorrect: emailField.input.field.forceActiveFocus()
        onSentChanged: if (sent) backButton.forceActiveFocus()
    }

    Column {
        width: parent.width

        Column {
            objectName: "formView"
            width: parent.width
            visible: !forgotForm.sent

            AuthTextField {
                id: emailField
                objectName: "emailField"
                width: parent.width
                focus: true
                label: "Email"
                hint: "pl. kovacs.anna@example.com"
                email: true
                textInputAction: "done"
                prefixIcon: "mail_outline"
                autofillHints: ["email"]
                errorText: forgotForm.emailError
                onSubmitted: forgotForm.submit()
            }
            Item { width: 1; height: 24 }
            LoadingButton {
                objectName: "submitButton"
                width: parent.width
                label: "Visszaállító link küldése"
                loading: forgotForm.busy
                onActivated: forgotForm.submit()
            }
            Item { width: 1; height: 16 }
            TextButton {
                objectName: "loginLink"
                width: parent.width
                text: "Vissza a bejelentkezéshez"
                onClicked: forgotForm.backToLogin()
            }
        }

        Column {
            objectName: "confirmationView"
            width: parent.width
            visible: forgotForm.sent

            Rectangle {
                width: parent.width
                height: sentRow.height + 40
                radius: 12
                color: Qt.rgba(0x4F / 255, 0x5B / 255, 0xD5 / 255, 0.08)

                Row {
                    id: sentRow
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 12
                    AppIcon {
                        id: readIcon
                        objectName: "addressIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "mark_email_read"
                        color: "#FF4F5BD5"
                    }
                    Text {
                        objectName: "addressText"
                        width: sentRow.width - readIcon.width - sentRow.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: forgotForm.sentAddress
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
                id: backButton
                objectName: "backButton"
                width: parent.width
                text: "Vissza a bejelentkezéshez"
                onClicked: forgotForm.backToLogin()
            }
        }
    }
}
