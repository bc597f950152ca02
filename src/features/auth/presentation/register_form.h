#pragma once

#include "core/utils/password_strength.h"
#include "features/auth/presentation/auth_form.h"

#include <QtQml/qqmlregistration.h>

// The registration page's state and logic. After a successful registration it
// replaces the page stack by the confirmation notice for the entered address.
class RegisterForm : public AuthForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)
    // The strength meter under "Jelszó": 0 (hidden, nothing typed) to 4, and
    // its label. The name and the address count as words a guesser tries first.
    Q_PROPERTY(int passwordStrength READ passwordStrength NOTIFY passwordStrengthChanged)
    Q_PROPERTY(QString passwordStrengthLabel READ passwordStrengthLabel NOTIFY passwordStrengthChanged)
public:
    explicit RegisterForm(QObject *parent = nullptr);

    QString fullName() const { return m_fullName; }
    void setFullName(const QString &value);
    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &value);
    QString fullNameError() const { return m_fullNameError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }
    int passwordStrength() const { return m_strength; }
    QString passwordStrengthLabel() const { return PasswordStrength::label(m_strength); }

    // The button and Enter in the confirmation field. Ignored while busy.
    Q_INVOKABLE void submit();
    // "Jelentkezz be": back to sign-in, replacing the stack.
    Q_INVOKABLE void openLogin();

    // Where a successful registration of `email` leads.
    static QString verifyLocation(const QString &email);

signals:
    void fullNameChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void errorsChanged();
    void passwordStrengthChanged();

protected:
    // The backend refuses mostly the address (already registered).
    QString fieldToCorrect() const override { return QStringLiteral("email"); }

private:
    void updateStrength();

    QString m_fullName;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    QString m_fullNameError;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmationError;
    PasswordStrength::Step m_strength = PasswordStrength::None;
};

// The confirmation notice at /verify-email. No request: resending only says so.
class VerifyEmailForm : public AuthForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The address, or the stand-in text when none was given.
    Q_PROPERTY(QString displayAddress READ displayAddress NOTIFY emailChanged)
public:
    explicit VerifyEmailForm(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString displayAddress() const;

    // "Tovább a bejelentkezéshez": the sign-in page with the address filled in.
    Q_INVOKABLE void proceed();
    // "Email újraküldése": tells that the link cannot be sent again from here.
    Q_INVOKABLE void resend();

signals:
    void emailChanged();

private:
    QString m_email;
};
