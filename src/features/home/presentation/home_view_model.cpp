/*
 * Turns the sign-in state into the greeting and initials of the home page and passes its buttons
 * on to the router and AuthController. Both texts are computed on each read, so changed() is what
 * makes the page read them again.
 */
#include "features/home/presentation/home_view_model.h"

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent) {}

void HomeViewModel::setAuth(AuthController *auth) {
    if (auth == m_auth) return;
    // The old controller is let go first; otherwise its state changes would keep refreshing this
    // page.
    disconnect(m_watch);
    m_auth = auth;
    if (auth) m_watch = connect(auth, &AuthController::stateChanged, this, &HomeViewModel::changed);
    emit servicesChanged();
    emit changed();
}

void HomeViewModel::setRouter(AppRouter *router) {
    if (router == m_router) return;
    m_router = router;
    emit servicesChanged();
}

QString HomeViewModel::greeting() const {
    const bool signedIn = m_auth && m_auth->state().user;
    const QString name = signedIn ? m_auth->state().user->displayName() : QStringLiteral("felhasználó");
    return QStringLiteral("Szia, ") + name + QStringLiteral("! 👋");
}

QString HomeViewModel::initials() const {
    if (!m_auth || !m_auth->state().user) return QStringLiteral("?");
    return m_auth->state().user->initials();
}

void HomeViewModel::openProfile() {
    if (m_router) m_router->push(QStringLiteral("/profile"));
}

void HomeViewModel::signOut() {
    if (m_auth) m_auth->startLogout();
}
