#pragma once

#include "core/device/caps_lock.h"
#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AuthRepository;
class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// What the signed-out pages and the form controls take from the app, as the
// singleton `AuthServices` (import Veltrin.Auth): one per engine, over the
// services installed on it. Pages hand it to their forms
// (`LoginForm { services: AuthServices }`), fields their Caps Lock watch
// (`CapsLockWarning { monitor: AuthServices.capsLock }`).
class AuthServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AuthController *auth READ auth CONSTANT)
    Q_PROPERTY(CapsLockMonitor *capsLock READ capsLock CONSTANT)
public:
    explicit AuthServices(ProviderContainer &container, QObject *parent = nullptr);

    static AuthServices *create(QQmlEngine *engine, QJSEngine *);

    // The forms' navigation (C++ only: QML pages navigate through their forms).
    AppRouter *router() const;
    AuthController *auth() const;
    CapsLockMonitor *capsLock() const;
    // For the forms' requests that go past the controller (a reset link).
    std::shared_ptr<AuthRepository> repository() const;

private:
    ProviderContainer &m_container;
};
