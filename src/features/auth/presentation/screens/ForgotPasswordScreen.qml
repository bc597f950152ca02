// The reset-link request at /forgot-password; after a successful request the
// same page shows its confirmation for good.
import QtQuick
import QtQuick.Layouts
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
        services: AuthServices
        email: emailField.text
        onSnack: (message) => page.snackbar.showMessage(message)
        onStarted: page.releaseFocus()
        onCorrect: emailField.input.field.forceActiveFocus()
        onSentChanged: if (sent) backButton.forceActiveFocus()
    }

    Column {
        width: parent.width

        ColumnLayout {
            objectName: "formView"
            spacing: 0
            width: parent.width
            visible: !forgotForm.sent

            AuthTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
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
            LoadingButton {
                objectName: "submitButton"
                Layout.topMargin: Theme.spacing.xxl
                Layout.fillWidth: true
                label: "Visszaállító link küldése"
                loading: forgotForm.busy
                onActivated: forgotForm.submit()
            }
            TextButton {
                objectName: "loginLink"
                Layout.topMargin: Theme.spacing.lg
                Layout.fillWidth: true
                text: "Vissza a bejelentkezéshez"
                onClicked: forgotForm.backToLogin()
            }
        }

        ColumnLayout {
            objectName: "confirmationView"
            spacing: 0
            width: parent.width
            visible: forgotForm.sent

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: sentRow.height + 2 * Theme.spacing.xl
                radius: Theme.shape.md
                color: Theme.fixed.brandInfoFill

                Row {
                    id: sentRow
                    x: Theme.spacing.xl
                    y: Theme.spacing.xl
                    width: parent.width - 2 * Theme.spacing.xl
                    spacing: Theme.spacing.md
                    AppIcon {
                        id: readIcon
                        objectName: "addressIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "mark_email_read"
                        color: Theme.fixed.brand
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
            FilledButton {
                id: backButton
                objectName: "backButton"
                Layout.topMargin: Theme.spacing.xxl
                Layout.fillWidth: true
                text: "Vissza a bejelentkezéshez"
                onClicked: forgotForm.backToLogin()
            }
        }
    }
}
