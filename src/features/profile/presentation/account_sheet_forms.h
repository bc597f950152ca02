#pragma once

#include "features/profile/application/signed_in_account.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/utils/password_strength.h"

#include <initializer_list>
#include <memory>
#include <utility>

class ProfileController;

// What the three account sheets share: the busy flag that keeps one request in
// flight, the error text of the banner, and the end of a request: success
// closes the sheet with true (`succeeded`), an ApiException shows its message,
// anything else the sheet's fallback text. Once the sheet is dismissed
// (`close`) the outcome of a request still running is dropped.
//
// Created by the sheet in QML, which sets the account whose profile it edits.
class AccountSheetForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(SignedInAccount *account READ account WRITE setAccount NOTIFY accountChanged REQUIRED)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The banner under the title; empty for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    explicit AccountSheetForm(QObject *parent = nullptr);
    ~AccountSheetForm() override;

    SignedInAccount *account() const { return m_account; }
    void setAccount(SignedInAccount *account);

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // The sheet went away (dismissed or closed): nothing more reaches it.
    Q_INVOKABLE void close() { m_closed = true; }
    bool closed() const { return m_closed; }

    // The button and Enter in the last field. Ignored while busy.
    Q_INVOKABLE virtual void submit() = 0;

signals:
    void accountChanged();
    void busyChanged();
    void errorTextChanged();
    void fieldErrorsChanged();
    // The change went through while the sheet was open: close with true.
    void succeeded();
    // Something must be corrected in `field` (a name the sheet knows): the
    // sheet gives it the keyboard focus. After a refused submit and after a
    // failed request.
    void correct(const QString &field);

protected:
    ProfileController *controller() const;
    void setErrorText(const QString &text);
    // The field that a failed request leaves to correct.
    virtual QString fieldToCorrect() const = 0;
    // Emits correct() for the first field, in reading order, whose message is
    // not empty; gives true when there was one.
    bool refuse(std::initializer_list<std::pair<const QString *, const char *>> fields);
    // Sets busy, clears the banner and runs `call`; see the class comment.
    void perform(QCoro::Task<void> call, QString fallback);

private:
    void setBusy(bool busy);
    QCoro::Task<void> run(QCoro::Task<void> call, QString fallback);

    QPointer<SignedInAccount> m_account;
    bool m_busy = false;
    bool m_closed = false;
    QString m_errorText;
};

// "Név módosítása": one field, the current name at first.
class EditNameForm : public AccountSheetForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldErrorsChanged)
public:
    using AccountSheetForm::AccountSheetForm;
    static QString fallbackMessage();

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString nameError() const { return m_nameError; }

    // Sends the name without surrounding blanks, also when it is unchanged.
    void submit() override;

signals:
    void nameChanged();

protected:
    QString fieldToCorrect() const override { return QStringLiteral("name"); }

private:
    QString m_name;
    QString m_nameError;
};

// "Jelszó módosítása": current, new and repeated password, sent as typed.
class ChangePasswordForm : public AccountSheetForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY textsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY textsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY textsChanged)
    Q_PROPERTY(QString currentPasswordError READ currentPasswordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY fieldErrorsChanged)
    // The strength meter under "Új jelszó": 0 (hidden, nothing typed) to 4, and
    // its label. The signed-in person's name and address count as words a
    // guesser tries first.
    Q_PROPERTY(int newPasswordStrength READ newPasswordStrength NOTIFY newPasswordStrengthChanged)
    Q_PROPERTY(QString newPasswordStrengthLabel READ newPasswordStrengthLabel NOTIFY newPasswordStrengthChanged)
public:
    using AccountSheetForm::AccountSheetForm;
    static QString fallbackMessage();

    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString &text);
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString &text);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &text);
    QString currentPasswordError() const { return m_currentError; }
    QString newPasswordError() const { return m_newError; }
    QString confirmationError() const { return m_confirmationError; }
    int newPasswordStrength() const { return m_strength; }
    QString newPasswordStrengthLabel() const { return PasswordStrength::label(m_strength); }

    void submit() override;

signals:
    void textsChanged();
    void newPasswordStrengthChanged();

protected:
    // The backend refuses the current password.
    QString fieldToCorrect() const override { return QStringLiteral("currentPassword"); }

private:
    void updateStrength();

    QString m_current;
    QString m_new;
    QString m_confirmation;
    QString m_currentError;
    QString m_newError;
    QString m_confirmationError;
    PasswordStrength::Step m_strength = PasswordStrength::None;
};

// "Email cím módosítása": the new address and the current password; the
// address the sheet was opened with is refused without a request.
class ChangeEmailForm : public AccountSheetForm {
    Q_OBJECT
    QML_ELEMENT
    // The address the sheet was opened with.
    Q_PROPERTY(QString currentEmail READ currentEmail WRITE setCurrentEmail NOTIFY textsChanged)
    Q_PROPERTY(QString newEmail READ newEmail WRITE setNewEmail NOTIFY textsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY textsChanged)
    Q_PROPERTY(QString newEmailError READ newEmailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
public:
    using AccountSheetForm::AccountSheetForm;
    static QString fallbackMessage();
    static QString sameAddressMessage();

    QString currentEmail() const { return m_currentEmail; }
    void setCurrentEmail(const QString &text);
    QString newEmail() const { return m_newEmail; }
    void setNewEmail(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString newEmailError() const { return m_newEmailError; }
    QString passwordError() const { return m_passwordError; }

    void submit() override;

signals:
    void textsChanged();

protected:
    // The backend refuses the password, or the address (taken): the password
    // is what the person retypes.
    QString fieldToCorrect() const override { return QStringLiteral("password"); }

private:
    QString m_currentEmail;
    QString m_newEmail;
    QString m_password;
    QString m_newEmailError;
    QString m_passwordError;
};
