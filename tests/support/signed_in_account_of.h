#pragma once

#include "features/profile/application/signed_in_account.h"

#include <QtGlobal>

namespace testing_support {

// The account signed in on `container`, as the pages reach it; a test that
// asks while nobody is signed in stops here.
inline SignedInAccount &accountOf(ProviderContainer &container) {
    SignedInAccount *account = container.read(currentAccountProvider).account();
    if (!account) qFatal("nobody is signed in");
    return *account;
}

} // namespace testing_support
