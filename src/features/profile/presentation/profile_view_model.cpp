#include "features/profile/presentation/profile_view_model.h"

#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"
#include "features/auth/application/auth_controller.h"

ProfileViewModel::ProfileViewModel(ProviderContainer *container, QObject *parent) : QObject(parent) {
    if (container) attach(container);
}

void ProfileViewModel::componentComplete() {
    if (m_container) return;
    if (ProviderContainer *container = ViewContainer::forObject(this)) attach(container);
}

void ProfileViewModel::attach(ProviderContainer *container) {
    m_container = container;
    m_auth = &container->read(authControllerProvider);
    connect(m_auth, &AuthController::stateChanged, this, &ProfileViewModel::changed);
    emit changed();
}

const User *ProfileViewModel::user() const {
    if (!m_auth || !m_auth->state().user) return nullptr;
    return &*m_auth->state().user;
}

bool ProfileViewModel::hasUser() const { return user() != nullptr; }
QString ProfileViewModel::fullName() const { return user() ? user()->fullName() : QString(); }
QString ProfileViewModel::email() const { return user() ? user()->email() : QString(); }
QString ProfileViewModel::initials() const { return user() ? user()->initials() : QStringLiteral("?"); }
bool ProfileViewModel::twoFactorEnabled() const { return user() && user()->twoFactorEnabled(); }

QString ProfileViewModel::nameSubtitle() const {
    const QString name = fullName();
    return name.isEmpty() ? QStringLiteral("Nincs megadva") : name;
}

void ProfileViewModel::signOut() {
    if (m_auth) m_auth->startLogout();
}
