#pragma once

#include "core/storage/secure_store.h"

#include <chrono>

// The real keychain through QtKeychain (Secret Service on Linux, Keychain on
// macOS), under one service name. A job that does not finish within `timeout`
// (a locked keyring waiting for its password) counts as failed, so nobody waits
// on the keychain without a bound. QtKeychain runs its jobs one at a time, so
// while one job hangs the ones behind it time out as well.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr const char *kServiceName = "VeltrinCRM";

    explicit KeychainSecureStore(QString service = QString::fromLatin1(kServiceName),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
