#pragma once

#include "core/storage/secure_store.h"

#include <chrono>

// The real keychain through QtKeychain (Secret Service on Linux, Keychain on
// macOS), under one service name. A job that does not finish within `timeout`
// (a keyring that does not answer) fails with Reason::TimedOut.
//
// QtKeychain runs its jobs one after another and cannot take one back once it
// was handed over, so jobs are handed over one at a time: a job whose caller
// gave up while it was still waiting behind another is dropped and never
// reaches the keychain (a delete reported as failed must not happen later).
// A job already running when its bound passes cannot be recalled; only a
// read is ever left in that state by the callers that rely on the bound.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr const char *kServiceName = "VeltrinCRM";

    explicit KeychainSecureStore(QString service = QString::fromLatin1(kServiceName),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Runs the event loop until every job handed to this process's queue has
    // ended, or the limit passed; true when none is left. For the end of the
    // process: a write started just before the window closed still lands.
    static bool finishPendingJobs(std::chrono::milliseconds limit);

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
