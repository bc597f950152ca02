#pragma once

#include "core/storage/secure_store.h"
#include "core/storage/token_storage.h"
#include "core/utils/provider_container.h"

// The keychain itself; tests fix an in-memory store here.
extern const Provider<SecureStore> secureStoreProvider;
// Two separate TokenStorage instances over the same keychain.
extern const Provider<TokenStorage> tokenStorageProvider;
extern const Provider<TokenStorage> themeStorageProvider;
