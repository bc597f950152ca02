#pragma once

#include "core/storage/secure_store.h"

#include <QHash>

#include <memory>

// Remembers what this process last learnt the keychain holds, so that a key it
// has read or written is not fetched again (every authenticated request reads
// the token; one keychain round trip costs tens of milliseconds). Only answers
// are remembered: a read that failed is not "absent", and a key whose write or
// delete failed (or is still running) is asked of the keychain again.
class CachedSecureStore : public SecureStore {
public:
    explicit CachedSecureStore(std::shared_ptr<SecureStore> inner);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    struct State {
        QHash<QString, std::optional<QString>> known;
        QHash<QString, quint64> generation; // bumped by every operation on the key
    };
    std::shared_ptr<SecureStore> m_inner;
    std::shared_ptr<State> m_state; // outlives this object while an operation runs
};
