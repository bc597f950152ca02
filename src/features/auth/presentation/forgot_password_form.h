#pragma once

#include "features/auth/presentation/auth_form.h"

#include <QtQml/qqmlregistration.h>

// The reset-link request page. Calls the repository directly and, once the
// request succeeded, switches the page to its confirmation for good.
class ForgotPasswordForm : public AuthForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
    // The field's current text, trimmed: what the confirmation shows.
    Q_PROPERTY(QString sentAddress READ sentAddress NOTIFY emailChanged)
public:
    explicit ForgotPasswordForm(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString emailError() const { return m_emailError; }
    bool sent() const { return m_sent; }
    QString sentAddress() const { return m_email.trimmed(); }

    // The button and Enter in the field. Ignored while busy.
    Q_INVOKABLE void submit();
    // "Vissza a bejelentkezéshez", on both views.
    Q_INVOKABLE void backToLogin();

signals:
    void emailChanged();
    void errorsChanged();
    void sentChanged();

protected:
    QString fieldToCorrect() const override { return QStringLiteral("email"); }

private:
    QString m_email;
    QString m_emailError;
    bool m_sent = false;
};
