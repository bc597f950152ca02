#pragma once

#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

// Holders that belong to one signed-in account (its profile, its sessions) are
// forgotten by the container as soon as that sign-in ends: at sign-out, or at
// the first change of a holder made while nobody was signed in. The next read,
// possibly for another account, starts again with a first load. Updates of the
// signed-in user (a new name, a fresh record whose id replaces the one built
// from the address) keep the holder. The holder is retired first, so
// operations still running on it no longer reach the authentication state;
// views that still hold it keep a live object until they let go.
namespace account_scope {

// T has retire().
template <class T>
void discardWhenSignInEnds(ProviderContainer &container, const Provider<T> &provider, const std::shared_ptr<T> &holder,
                           AuthController &auth) {
    const bool madeSignedIn = auth.status() == AuthStatus::Authenticated;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&auth, &AuthController::stateChanged, holder.get(),
                                   [&container, &provider, &auth, raw = holder.get(), madeSignedIn, connection] {
                                       if (madeSignedIn && auth.status() == AuthStatus::Authenticated) return;
                                       QObject::disconnect(*connection); // once: later changes concern the next holder
                                       raw->retire();
                                       std::shared_ptr<T> released = container.drop(provider, raw);
                                       // Let go on the next turn, not inside the holder's own slot.
                                       if (released)
                                           QMetaObject::invokeMethod(
                                               &auth, [released] {}, Qt::QueuedConnection);
                                   });
}

} // namespace account_scope
