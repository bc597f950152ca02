#include "features/home/presentation/home_view_model.h"

#include "core/router/app_router.h"
#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"

HomeViewModel::HomeViewModel(ProviderContainer *container, QObject *parent) : QObject(parent) {
    if (container) attach(container);
}

void HomeViewModel::componentComplete() {
    if (m_container) return;
    if (ProviderContainer *container = ViewContainer::forObject(this)) attach(container);
}

void HomeViewModel::attach(ProviderContainer *container) {
    m_container = container;
    m_auth = &container->read(authControllerProvider);
    // The avatar holder is created here, when home is first shown.
    m_avatar = &container->read(avatarControllerProvider);
    connect(m_auth, &AuthController::stateChanged, this, &HomeViewModel::changed);
    emit changed();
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
    if (m_container) m_container->read(routerProvider).push(QStringLiteral("/profile"));
}

void HomeViewModel::signOut() {
    if (m_auth) m_auth->startLogout();
}
