#pragma once

#include "core/storage/secure_store.h"

#include <memory>

// The keychain of the platform the app runs on: Security.framework's
// data-protection keychain on Apple platforms, QtKeychain (Secret Service)
// elsewhere.
std::shared_ptr<SecureStore> createPlatformSecureStore();
