/*
 * Gives the QML side its auth services by looking them up in the ProviderContainer found for the
 * engine; the getters ask the container on every call and keep no copy.
 */
#include "features/auth/presentation/auth_services.h"

#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"
#include "features/auth/data/auth_repository.h"

#include <QQmlEngine>

// The container is held by reference and must outlive this object.
AuthServices::AuthServices(ProviderContainer &container, QObject *parent) : QObject(parent), m_container(container) {}

AuthServices *AuthServices::create(QQmlEngine *engine, QJSEngine *) {
    // An engine without a container gets no singleton, only null.
    ProviderContainer *container = ViewContainer::of(engine);
    // Owned by the engine from here on.
    return container ? new AuthServices(*container) : nullptr;
}

AppRouter *AuthServices::router() const { return &m_container.read(routerProvider); }
AuthController *AuthServices::auth() const { return &m_container.read(authControllerProvider); }
CapsLockMonitor *AuthServices::capsLock() const { return &m_container.read(capsLockMonitorProvider); }
std::shared_ptr<AuthRepository> AuthServices::repository() const {
    return m_container.readShared(authRepositoryProvider);
}
