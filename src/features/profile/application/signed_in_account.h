#pragma once

#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/sessions_controller.h"

#include "core/utils/provider_container.h"

#include <QObject>
#include <QPointer>

class AuthController;

// Everything that belongs to one signed-in account: its profile, its sessions
// and its avatar picture, each made on first use, children of this object and
// gone with it. A later sign-in, possibly of another account, gets a new one
// and starts again with first loads.
class SignedInAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(ProfileController *profile READ profile CONSTANT)
    Q_PROPERTY(SessionsController *sessions READ sessions CONSTANT)
    Q_PROPERTY(AvatarController *avatar READ avatar CONSTANT)
public:
    // The holders take their services from `container`, which outlives this.
    explicit SignedInAccount(ProviderContainer &container, QObject *parent = nullptr);
    ~SignedInAccount() override;

    ProfileController *profile();
    SessionsController *sessions();
    AvatarController *avatar();

private:
    ProviderContainer &m_container;
    ProfileController *m_profile = nullptr;
    SessionsController *m_sessions = nullptr;
    AvatarController *m_avatar = nullptr;
};

// The account of whoever is signed in right now: made when the authentication
// state becomes signed in (a sign-in, a restored session), let go when it
// leaves it. Updates of the signed-in user keep the account.
//
// At sign-out `account` turns null first, and the old object is deleted right
// after that notice, so a view that reacts to the change still finds it alive
// (views keep it in a QPointer). Its running operations end without effect:
// every one checks its holder after each wait.
class CurrentAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(SignedInAccount *account READ account NOTIFY accountChanged)
public:
    CurrentAccount(ProviderContainer &container, AuthController &auth, QObject *parent = nullptr);
    ~CurrentAccount() override;

    // Null while nobody is signed in.
    SignedInAccount *account() const { return m_account; }

signals:
    void accountChanged();

private:
    void follow();

    ProviderContainer &m_container;
    QPointer<AuthController> m_auth;
    SignedInAccount *m_account = nullptr;
};

// Over authControllerProvider; lives as long as the container.
extern const Provider<CurrentAccount> currentAccountProvider;
