#pragma once

#include "features/auth/presentation/auth_form.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

// The sign-in page's state and logic. Validates only on submit; the texts are
// the page's fields.
//
// An account with two-factor authentication answers the first submit with
// two_factor_required: the page then shows its code step (the code of the
// authenticator app, or a recovery code instead) and the next submit signs in
// with the same address and password plus that code. "Vissza" returns to the
// address and password, which keep their text.
//
// A failure that arrives while another page lies above this one (the reset or
// registration page, pushed while the request ran) is held and shown when the
// person comes back. The first sign-in page after a refused token ended the
// session says so ("A munkamenet lejárt. Jelentkezz be újra.").
class LoginForm : public AuthForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    // The code step is shown in place of the address and password.
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY stepChanged)
    // On the code step: the recovery-code field instead of the app's code.
    Q_PROPERTY(bool recoveryMode READ recoveryMode NOTIFY stepChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString recoveryCode READ recoveryCode WRITE setRecoveryCode NOTIFY recoveryCodeChanged)
    // The message under the code field (or the recovery-code field).
    Q_PROPERTY(QString codeError READ codeError NOTIFY errorsChanged)
public:
    static constexpr int codeLength = 6;

    explicit LoginForm(QObject *parent = nullptr);

    void componentComplete() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    bool codeStep() const { return m_codeStep; }
    bool recoveryMode() const { return m_recoveryMode; }
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString recoveryCode() const { return m_recoveryCode; }
    void setRecoveryCode(const QString &code);
    QString codeError() const { return m_codeError; }

    // The button and Enter in the last field of the step shown. Ignored while busy.
    Q_INVOKABLE void submit();
    // Swaps the app's code for a recovery code and back. Ignored while busy.
    Q_INVOKABLE void toggleRecoveryCode();
    // From the code step back to the address and password. Ignored while busy.
    Q_INVOKABLE void back();
    Q_INVOKABLE void openRegister();
    Q_INVOKABLE void openForgotPassword();

signals:
    void emailChanged();
    void passwordChanged();
    void errorsChanged();
    void stepChanged();
    void codeChanged();
    void recoveryCodeChanged();

protected:
    void showFailure(const QString &message) override;
    // A refused password: the password field; a refused code: the code's field.
    QString fieldToCorrect() const override;

private:
    void submitCredentials();
    void submitCode();
    void setStep(bool codeStep, bool recoveryMode);
    void setCodeError(const QString &message);
    // Once the services are set: follow the router to show held messages.
    void watchRouter();
    // This page is the one the person sees (nothing pushed above it).
    bool onTop() const;

    QString m_email;
    QString m_password;
    QString m_emailError;
    QString m_passwordError;
    bool m_codeStep = false;
    bool m_recoveryMode = false;
    QString m_code;
    QString m_recoveryCode;
    QString m_codeError;
    std::optional<QString> m_held;
    bool m_watching = false;
};
