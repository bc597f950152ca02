#pragma once

// View-models made by a test, given their services the way their pages set
// them (`Wired<LoginForm> form(container)`): from the container, through the
// same typed properties QML sets. The account-bound ones follow whoever is
// signed in, as their pages' bindings do.
#include "core/device/caps_lock.h"
#include "core/router/app_router.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/auth_form.h"
#include "features/auth/presentation/auth_services.h"
#include "features/auth/presentation/caps_lock_warning.h"
#include "features/auth/presentation/login_form.h"
#include "features/home/presentation/home_view_model.h"
#include "features/profile/application/signed_in_account.h"
#include "features/profile/presentation/account_sheet_forms.h"
#include "features/profile/presentation/profile_services.h"
#include "features/profile/presentation/profile_view_model.h"
#include "features/profile/presentation/recovery_codes_saver.h"
#include "features/profile/presentation/screens/profile_header_model.h"
#include "features/profile/presentation/widgets/sessions_section_model.h"
#include "features/profile/presentation/widgets/two_factor_dialog_model.h"

#include <QObject>

#include <type_traits>

namespace testing_support {

// Sets `setAccount` from the container's current account, now and at every change.
template <class T>
void followAccount(T &model, ProviderContainer &container) {
    CurrentAccount &current = container.read(currentAccountProvider);
    QObject::connect(&current, &CurrentAccount::accountChanged, &model,
                     [&model, &current] { model.setAccount(current.account()); });
    model.setAccount(current.account());
}

inline void wire(AuthForm &form, ProviderContainer &container) {
    form.setServices(new AuthServices(container, &form));
    form.componentComplete();
}
inline void wire(CapsLockWarning &warning, ProviderContainer &container) {
    warning.setMonitor(&container.read(capsLockMonitorProvider));
}
inline void wire(RecoveryCodesSaver &saver, ProviderContainer &container) {
    saver.setServices(new ProfileServices(container, &saver));
}
inline void wire(AccountSheetForm &form, ProviderContainer &container) { followAccount(form, container); }
inline void wire(TwoFactorDialogModel &model, ProviderContainer &container) { followAccount(model, container); }
inline void wire(SessionsSectionModel &model, ProviderContainer &container) { followAccount(model, container); }
inline void wire(ProfileViewModel &model, ProviderContainer &container) {
    model.setAuth(&container.read(authControllerProvider));
    followAccount(model, container);
}
inline void wire(HomeViewModel &home, ProviderContainer &container) {
    home.setAuth(&container.read(authControllerProvider));
    home.setRouter(&container.read(routerProvider));
    // As the page's avatar does: the avatar holder is made when home is first shown.
    if (SignedInAccount *account = container.read(currentAccountProvider).account()) account->avatar();
}

template <class T>
class Wired : public T {
public:
    explicit Wired(ProviderContainer *container) { wire(static_cast<T &>(*this), *container); }
};

} // namespace testing_support
