/*
 * Wires storage together: the platform keychain is wrapped in a cache, and both TokenStorage
 * providers resolve their store through that one provider.
 */
#include "core/storage/storage_providers.h"

#include "core/storage/cached_secure_store.h"
#include "core/storage/platform_secure_store.h"

const Provider<SecureStore> secureStoreProvider("secureStoreProvider", [](ProviderContainer &) {
    return std::shared_ptr<SecureStore>(std::make_shared<CachedSecureStore>(createPlatformSecureStore()));
});

// A session value kept in memory after a failed write belongs to this instance alone.
const Provider<TokenStorage> tokenStorageProvider("tokenStorageProvider", [](ProviderContainer &c) {
    return std::make_shared<TokenStorage>(c.readShared(secureStoreProvider));
});

const Provider<TokenStorage> themeStorageProvider("themeStorageProvider", [](ProviderContainer &c) {
    return std::make_shared<TokenStorage>(c.readShared(secureStoreProvider));
});
