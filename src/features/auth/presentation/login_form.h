#pragma once

#include "features/auth/presentation/auth_form.h"

// The sign-in page's state and logic. Validates only on submit; the texts are
// the page's fields.
class LoginForm : public AuthForm {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
public:
    explicit LoginForm(ProviderContainer *container = nullptr, QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

    // The button and Enter in the password field. Ignored while busy.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openRegister();
    Q_INVOKABLE void openForgotPassword();

signals:
    void emailChanged();
    void passwordChanged();
    void errorsChanged();

private:
    QString m_email;
    QString m_password;
    QString m_emailError;
    QString m_passwordError;
};
