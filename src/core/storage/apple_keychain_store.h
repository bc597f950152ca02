#pragma once

// Apple platforms only (the build leaves apple_* files out elsewhere).
//
// The keychain through Security.framework's SecItem calls, with the options
// QtKeychain cannot express: every item lives in the data-protection keychain
// (kSecUseDataProtectionKeychain), may be read only while the Mac is unlocked
// and never leaves this device (kSecAttrAccessibleWhenUnlockedThisDeviceOnly),
// and is not synchronised through iCloud (kSecAttrSynchronizable false). One
// generic-password item per key: service = the store's service name, account =
// the key, data = the value in UTF-8.
//
// A key that is not there reads as no value; any other status throws
// SecureStoreError (Locked while the Mac is locked, Unavailable without the
// keychain entitlement), so a failed read is never mistaken for an absent value.

#include "core/storage/secure_store.h"

class AppleKeychainStore : public SecureStore {
public:
    explicit AppleKeychainStore(QString service = QStringLiteral("VeltrinCRM"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
