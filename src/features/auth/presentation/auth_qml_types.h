#pragma once

#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_state.h"
#include "core/device/caps_lock.h"

#include <QtQml/qqml.h>

// The auth core's types as QML sees them: the core library knows nothing of
// QML, so the module declares them here.
struct AuthControllerForeign {
    Q_GADGET
    QML_FOREIGN(AuthController)
    QML_NAMED_ELEMENT(AuthController)
    QML_UNCREATABLE("reached through App")
};

namespace AuthStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AuthStatusNs)
QML_NAMED_ELEMENT(AuthStatus)
} // namespace AuthStatusForeign

// The keyboard's Caps Lock, watched by the secret fields.
struct CapsLockMonitorForeign {
    Q_GADGET
    QML_FOREIGN(CapsLockMonitor)
    QML_NAMED_ELEMENT(CapsLockMonitor)
    QML_UNCREATABLE("reached through AuthServices")
};
