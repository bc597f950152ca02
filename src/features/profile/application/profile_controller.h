#pragma once

#include "core/utils/async_value.h"
#include "features/auth/data/models/user.h"
#include "features/profile/data/models/two_factor_setup.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

class AuthController;
class AuthRepository;
class ProfileRepository;

// The signed-in user as the profile area shows it, and the account actions.
// Built on first use: loading, then the fetched user; when that first fetch
// fails, the user of the authentication state (quietly), else an error. Only
// refresh() fetches again, and it has no fallback. Every new record goes to the
// AuthController first, then into this state.
//
// Actions pass their errors to the caller unchanged and leave the state as it
// was. Operations may overlap; each writes the state when it ends, so the one
// that ends last wins. A holder belongs to one account (SignedInAccount) and
// dies with it; an operation that ends after that changes nothing.
class ProfileController : public QObject {
    Q_OBJECT
    // Nothing shown yet, or a refresh running (see hasUser/hasError for what stays shown).
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The error state, also while a refresh of it runs: views show their error view.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The ApiException's message; empty for other errors and without an error.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // A user to show: the data state, or a refresh of it.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY stateChanged)
    // The shown user's fields; empty / false / invalid without one.
    Q_PROPERTY(QString fullName READ fullName NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY stateChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY stateChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY stateChanged)

public:
    using State = AsyncValue<User>;

    // Starts the first build at once.
    ProfileController(std::shared_ptr<ProfileRepository> profile, std::shared_ptr<AuthRepository> auth,
                      AuthController *authController, QObject *parent = nullptr);
    ~ProfileController() override;

    const State &state() const { return m_state; }
    bool loading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.hasError(); }
    QString errorMessage() const { return m_state.errorMessage(); }
    bool hasUser() const { return m_state.hasValue(); }
    QString fullName() const;
    QString email() const;
    QString displayName() const;
    QString initials() const;
    QString avatarUrl() const;
    bool twoFactorEnabled() const;
    QDateTime createdAt() const;

    // Fetches the user again; never fails: a failure ends in the error state,
    // carrying the previous user. A fetched user goes to the AuthController first.
    QCoro::Task<void> refresh();
    // For views that do not wait: starts refresh().
    Q_INVOKABLE void startRefresh();
    // A quiet refresh for a view that opens over a shown user: only while the
    // state is data, and without passing through refreshing; a fetched user is
    // applied as by refresh(), a failure changes nothing. Never fails.
    QCoro::Task<void> revalidate();

    // The backend's updated record is applied.
    QCoro::Task<void> changeName(QString name);
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    // The held user keeps the old address until a later load brings the new one.
    QCoro::Task<void> changeEmail(QString currentPassword, QString newEmail);
    QCoro::Task<TwoFactorSetup> beginTwoFactorSetup();
    // The recovery codes; the current user (also one carried by a loading or
    // error state) is applied with two-factor on. Without one nothing is applied.
    QCoro::Task<QStringList> enableTwoFactor(QString code);
    QCoro::Task<void> disableTwoFactor(QString code);

signals:
    void stateChanged();

private:
    QCoro::Task<void> build();
    void apply(User user);
    void setState(State state);
    const User *shownUser() const { return m_state.value(); }

    std::shared_ptr<ProfileRepository> m_profile;
    std::shared_ptr<AuthRepository> m_auth;
    QPointer<AuthController> m_authController;
    State m_state = State::loading();
};

// The message an error state shows: the ApiException's, empty for anything else.
QString messageOfFailure(std::exception_ptr error);
