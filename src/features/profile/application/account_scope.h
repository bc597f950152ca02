#pragma once

#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

// Holders that belong to one signed-in account (its profile, its sessions) are
// forgotten by the container as soon as the authentication state no longer
// names the account they were made for: at sign-out, or at the first sign-in
// when they were made before it. The next read, possibly for another account,
// starts again with a first load. The holder is retired first, so operations
// still running on it no longer reach the authentication state; views that
// still hold it keep a live object until they let go.
namespace account_scope {

inline std::optional<QString> accountOf(const AuthController &auth) {
    if (auth.status() != AuthStatus::Authenticated || !auth.state().user) return std::nullopt;
    return auth.state().user->id();
}

// T has retire().
template <class T>
void discardWhenAccountChanges(ProviderContainer &container, const Provider<T> &provider,
                               const std::shared_ptr<T> &holder, AuthController &auth) {
    const std::optional<QString> account = accountOf(auth);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &auth, &AuthController::stateChanged, holder.get(),
        [&container, &provider, &auth, raw = holder.get(), account, connection] {
            if (accountOf(auth) == account) return;
            QObject::disconnect(*connection); // once: later changes concern the next holder
            raw->retire();
            std::shared_ptr<T> released = container.drop(provider, raw);
            // Let go on the next turn, not inside the holder's own slot.
            if (released) QMetaObject::invokeMethod(&auth, [released] {}, Qt::QueuedConnection);
        });
}

} // namespace account_scope
