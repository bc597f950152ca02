#pragma once

#include "core/storage/secure_store.h"

#include <chrono>
#include <memory>

// The keychain of the platform the app runs on: Security.framework's
// data-protection keychain on Apple platforms, QtKeychain (Secret Service)
// elsewhere.
std::shared_ptr<SecureStore> createPlatformSecureStore();

// Waits (running the event loop) until the keychain operations still on their
// way have ended, at most `limit`: called once the event loop has ended, so
// that writes nobody waited for (a sign-in's) are not cut off by the exit.
void finishPendingKeychainWork(std::chrono::milliseconds limit);
