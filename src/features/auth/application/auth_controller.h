#pragma once

#include "core/utils/provider_container.h"
#include "features/auth/application/auth_state.h"
#include "features/auth/data/second_factor.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthRepository;

// Holds the application-wide authentication state. Creation publishes the
// unknown state and starts restoring the stored session on the next turn of the
// event loop, so every reader sees `Unknown` first. `stateChanged` fires once
// for each newly published state.
//
// Failures of login/registerAccount pass to the caller unchanged (ApiException
// or another error) and leave the state as it was.
//
// When the backend refuses the token of any authenticated request (the API
// client's tokenRejected), the session ends here too: a signed-in user is
// signed out at once, a restore that is still running ends signed out, and the
// sign-in page is left a notice to show once (takeSessionNotice).
class AuthController : public QObject {
    Q_OBJECT
    // An AuthStatus value (Unknown = 0, Authenticated = 1, Unauthenticated = 2).
    Q_PROPERTY(int status READ statusValue NOTIFY stateChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY stateChanged)
    // The user's displayName; empty without a user.
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)
    // The user's initials; "?" without a user.
    Q_PROPERTY(QString initials READ initials NOTIFY stateChanged)
    // Empty without a user or without a picture address.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY stateChanged)

public:
    explicit AuthController(std::shared_ptr<AuthRepository> repository, QObject *parent = nullptr);
    ~AuthController() override;

    const AuthState &state() const { return m_state; }
    AuthStatus status() const { return m_state.status; }
    int statusValue() const { return int(m_state.status); }
    bool hasUser() const { return m_state.user.has_value(); }
    QString displayName() const;
    QString initials() const;
    QString avatarUrl() const;
    QString fullName() const;
    QString email() const;
    bool twoFactorEnabled() const;

    // Signs in; publishes Authenticated with the returned user. No intermediate state.
    // `secondFactor`: the code step of an account with two-factor authentication.
    QCoro::Task<void> login(QString email, QString password, std::optional<SecondFactor> secondFactor = std::nullopt);
    // The registration ("register" is a C++ keyword). Does not sign in: the
    // state stays as it was and the returned user is dropped.
    QCoro::Task<void> registerAccount(QString email, QString fullName, QString password);
    // Clears the stored session (no backend call), then publishes the signed-out state.
    QCoro::Task<void> logout();
    // Only while Authenticated: publishes the given user and caches it in the
    // background. Completes at once; awaiting it is optional.
    QCoro::Task<void> applyUser(User user);

    // For views that sign out without waiting (the home screen's button).
    Q_INVOKABLE void startLogout();

    // "A munkamenet lejárt. Jelentkezz be újra." once after a refused token ended
    // the session; no value otherwise, and after it was taken.
    std::optional<QString> takeSessionNotice();

signals:
    void stateChanged();

private:
    QCoro::Task<void> loadSession();
    void publish(AuthState state);
    void endRefusedSession();

    std::shared_ptr<AuthRepository> m_repository;
    AuthState m_state = AuthState::unknown();
    std::optional<QString> m_sessionNotice;
};

extern const Provider<AuthController> authControllerProvider;
