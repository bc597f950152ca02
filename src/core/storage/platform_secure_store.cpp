/*
 * Picks the keychain backend at compile time, so that creating the store and finishing its work at
 * exit concern the same implementation.
 */
#include "core/storage/platform_secure_store.h"

#ifdef Q_OS_APPLE
#include "core/storage/apple_keychain_store.h"
#else
#include "core/storage/keychain_secure_store.h"
#endif

std::shared_ptr<SecureStore> createPlatformSecureStore() {
#ifdef Q_OS_APPLE
    return std::make_shared<AppleKeychainStore>();
#else
    return std::make_shared<KeychainSecureStore>();
#endif
}

void finishPendingKeychainWork(std::chrono::milliseconds limit) {
#ifdef Q_OS_APPLE
    Q_UNUSED(limit); // every operation has ended when it returns
#else
    // Whether jobs were left when the limit passed is not reported.
    KeychainSecureStore::finishPendingJobs(limit);
#endif
}
