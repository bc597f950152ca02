#pragma once

#include "features/auth/application/auth_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ProfileController;

// The profile page: which body it shows for the profile holder's state, the
// user it shows, and what its rows do. The success messages of the sheets
// and dialogs go out only while the content is still on screen. The page sets
// the account whose profile it shows and the authentication controller.
class ProfileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Setting it is the first use of its profile holder: the first load starts.
    // Null (the account signed out): the page keeps what it shows while it leaves.
    Q_PROPERTY(SignedInAccount *account READ account WRITE setAccount NOTIFY accountChanged REQUIRED)
    Q_PROPERTY(AuthController *auth READ auth WRITE setAuth NOTIFY authChanged REQUIRED)
    Q_PROPERTY(View view READ view NOTIFY changed)
    // Pull-to-refresh running over the content: the indicator spins.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    // The error view's text: the ApiException's message, else the fixed one.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // Initials, "?" without a user; shown only without a picture.
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // The account row's subtitle: the name as stored, "Nincs megadva" when empty.
    Q_PROPERTY(QString nameSubtitle READ nameSubtitle NOTIFY changed)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY changed)
public:
    // Loading: the first load, nothing to show yet. Error: also while a retry
    // runs. Content: also while a pull-to-refresh runs.
    enum class View { Loading, Content, Error };
    Q_ENUM(View)
    // What a sheet or dialog reports when it closes.
    enum class Outcome { NameChanged, PasswordChanged, EmailChangeStarted, TwoFactorEnabled, TwoFactorDisabled };
    Q_ENUM(Outcome)

    explicit ProfileViewModel(QObject *parent = nullptr);
    ~ProfileViewModel() override;

    SignedInAccount *account() const { return m_account; }
    void setAccount(SignedInAccount *account);
    AuthController *auth() const { return m_auth; }
    void setAuth(AuthController *auth);

    View view() const { return m_view; }
    bool refreshing() const;
    QString errorMessage() const { return m_errorMessage; }
    QString fullName() const { return m_fullName; }
    QString email() const { return m_email; }
    QString initials() const { return m_initials; }
    QString nameSubtitle() const;
    bool twoFactorEnabled() const { return m_twoFactorEnabled; }

    static QString loadFailedMessage();
    static QString messageFor(Outcome outcome);

    // Pull-to-refresh, F5 / Ctrl+R and "Újrapróbálom": reloads the user only.
    Q_INVOKABLE void refresh();
    // The sign-out row: no question, no waiting; the status change leaves the page.
    Q_INVOKABLE void signOut();
    // A sheet or dialog closed with `result`: only exactly true, and only while
    // the content is shown, gives the confirmation.
    Q_INVOKABLE void finished(Outcome outcome, const QVariant &result);
    // The page left the navigation stack: no more confirmations.
    Q_INVOKABLE void close() { m_closed = true; }

signals:
    void accountChanged();
    void authChanged();
    void changed();
    // Show `message` alone: the page hides the bar it shows first.
    void snack(const QString &message);

private:
    void update();

    QPointer<SignedInAccount> m_account;
    QPointer<AuthController> m_auth;
    QPointer<ProfileController> m_profile;
    View m_view = View::Loading;
    QString m_errorMessage;
    QString m_fullName;
    QString m_email;
    QString m_initials = QStringLiteral("?");
    bool m_twoFactorEnabled = false;
    bool m_closed = false;
};
