#pragma once

#include "features/profile/application/signed_in_account.h"

#include "features/profile/data/models/two_factor_setup.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ProfileController;

// What both two-factor dialogs share: the profile controller, the open/closed
// state (an outcome that arrives after the dialog closed is dropped) and the
// way out with a result.
class TwoFactorDialogModel : public QObject {
    Q_OBJECT
    // The account whose two-factor setting the dialog changes (set by the dialog).
    Q_PROPERTY(SignedInAccount *account READ account WRITE setAccount NOTIFY accountChanged REQUIRED)
    // The text under the code field (or instead of the set-up); empty for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // The system's fixed-pitch family, for the key and the codes.
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
public:
    explicit TwoFactorDialogModel(QObject *parent = nullptr);
    ~TwoFactorDialogModel() override;

    SignedInAccount *account() const { return m_account; }
    void setAccount(SignedInAccount *account);

    QString errorText() const { return m_error; }
    bool isOpen() const { return m_open; }
    static QString monospaceFamily();

    // The dialog went away without a choice (tapped beside it): no value.
    Q_INVOKABLE void dismiss();
    // The person edited the code: the message about the previous one goes,
    // unless a request is on its way.
    Q_INVOKABLE void codeEdited();

    // "Add meg a 6 jegyű kódot." for a trimmed code shorter than 6, else empty.
    static QString codeError(const QString &trimmedCode);

signals:
    void accountChanged();
    void changed();
    // true, false, or no value (dismissed); once.
    void finished(const QVariant &result);
    // A snack bar to add to the page's host.
    void snack(const QString &message);
    // The code was refused (too short, or by the backend): the dialog gives
    // the code field the keyboard focus for another try.
    void retry();

protected:
    // The account's profile holder; null without an account (or once it is gone).
    ProfileController *controller() const { return m_controller; }
    void close(const QVariant &result);
    void setError(const QString &error);
    virtual bool requestRunning() const = 0;

    QPointer<SignedInAccount> m_account;
    QPointer<ProfileController> m_controller;
    QString m_error;
    bool m_open = true;
};

// The set-up dialog: asks for a new secret, shows it (QR code and text), takes
// the first code, switches two-factor on and shows the recovery codes.
class TwoFactorSetupModel : public TwoFactorDialogModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(QString secret READ secret NOTIFY changed)
    // The key as shown: groups of four characters, so that it breaks between
    // groups and reads as people type it. Copying copies `secret`.
    Q_PROPERTY(QString secretGroups READ secretGroups NOTIFY changed)
    Q_PROPERTY(QString otpauthUri READ otpauthUri NOTIFY changed)
    Q_PROPERTY(QStringList recoveryCodes READ recoveryCodes NOTIFY changed)
public:
    enum Stage { Loading, Failed, Ready, RecoveryCodes };
    Q_ENUM(Stage)

    using TwoFactorDialogModel::TwoFactorDialogModel;

    Stage stage() const;
    bool verifying() const { return m_verifying; }
    QString secret() const { return m_setup ? m_setup->secret() : QString(); }
    QString secretGroups() const { return grouped(secret()); }
    static QString grouped(const QString &key);
    QString otpauthUri() const { return m_setup ? m_setup->otpauthUri() : QString(); }
    QStringList recoveryCodes() const { return m_codes.value_or(QStringList()); }

    // Asks the backend for a new secret (once; the dialog calls it when it opens).
    Q_INVOKABLE void start();
    // "Bekapcsolás": the trimmed code, checked for length first.
    Q_INVOKABLE void verify(const QString &code);
    // "Mégse" (not while verifying): closes with false.
    Q_INVOKABLE void cancel();
    // "Bezárás" of the failed state: closes with false.
    Q_INVOKABLE void leaveFailed();
    // "Elmentettem, kész" of the recovery codes: closes with true.
    Q_INVOKABLE void done();
    // "Másolás" beside the key; "Összes másolása" under the codes.
    Q_INVOKABLE void copySecret();
    Q_INVOKABLE void copyRecoveryCodes();

protected:
    bool requestRunning() const override { return m_verifying || m_loading; }

private:
    bool m_started = false;
    bool m_loading = true;
    bool m_verifying = false;
    std::optional<TwoFactorSetup> m_setup;
    std::optional<QStringList> m_codes;
};

// The disable dialog: takes a current code and switches two-factor off.
class TwoFactorDisableModel : public TwoFactorDialogModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    using TwoFactorDialogModel::TwoFactorDialogModel;

    bool busy() const { return m_busy; }

    // "Kikapcsolás": the trimmed code, checked for length first.
    Q_INVOKABLE void submit(const QString &code);
    // "Mégse" (not while busy): closes with false.
    Q_INVOKABLE void cancel();

protected:
    bool requestRunning() const override { return m_busy; }

private:
    bool m_busy = false;
};
