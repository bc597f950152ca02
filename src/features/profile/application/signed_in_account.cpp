/*
 * Ties the profile, sessions and avatar controllers to the time one account is signed in.
 * CurrentAccount listens to the AuthController and creates or deletes a SignedInAccount when the
 * signed-in status flips. That object builds each controller on first request and owns it as a
 * QObject child, so deleting the account deletes them too.
 */
#include "features/profile/application/signed_in_account.h"

#include "core/storage/storage_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/auth_repository.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/sessions_controller.h"
#include "features/profile/data/profile_repository.h"

#include <memory>

SignedInAccount::SignedInAccount(ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container) {}

SignedInAccount::~SignedInAccount() = default;

ProfileController *SignedInAccount::profile() {
    if (!m_profile)
        m_profile = new ProfileController(m_container.readShared(profileRepositoryProvider),
                                          m_container.readShared(authRepositoryProvider),
                                          &m_container.read(authControllerProvider), this);
    return m_profile;
}

SessionsController *SignedInAccount::sessions() {
    if (!m_sessions) m_sessions = new SessionsController(m_container.readShared(profileRepositoryProvider), this);
    return m_sessions;
}

AvatarController *SignedInAccount::avatar() {
    if (!m_avatar)
        m_avatar = new AvatarController(m_container.readShared(tokenStorageProvider),
                                        &m_container.read(authControllerProvider),
                                        m_container.readShared(imagePickerProvider), this);
    return m_avatar;
}

CurrentAccount::CurrentAccount(ProviderContainer &container, AuthController &auth, QObject *parent)
    : QObject(parent), m_container(container), m_auth(&auth) {
    connect(&auth, &AuthController::stateChanged, this, &CurrentAccount::follow);
    // The connection reports only later changes, so a user who is already signed in is picked up
    // here.
    follow();
}

CurrentAccount::~CurrentAccount() = default;

void CurrentAccount::follow() {
    const bool signedIn = m_auth && m_auth->status() == AuthStatus::Authenticated;
    // Acts only on a flip: signed in with an account, or signed out without one, returns here, so
    // a mere update of the user keeps the controllers and their loaded state. A vanished
    // AuthController counts as signed out.
    if (signedIn == (m_account != nullptr)) return;
    if (signedIn) {
        // Assigned before the signal, so a slot that reads account() gets the new object.
        m_account = new SignedInAccount(m_container, this);
        emit accountChanged();
        return;
    }
    // Null first, so views that react let go of it; then gone at once, so
    // nothing of this account acts on the next sign-in.
    std::unique_ptr<SignedInAccount> ended(m_account);
    m_account = nullptr;
    emit accountChanged();
}

const Provider<CurrentAccount> currentAccountProvider("currentAccountProvider", [](ProviderContainer &c) {
    return std::make_shared<CurrentAccount>(c, c.read(authControllerProvider));
});
