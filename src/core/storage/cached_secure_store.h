#pragma once

#include "core/storage/secure_store.h"

#include <QHash>

#include <memory>

// Remembers what this process last learnt the keychain holds, so that a key it
// has read or written is not fetched again (every authenticated request reads
// the token; one keychain round trip costs milliseconds and a few turns of the
// event loop).
//
// A write or delete answers reads of its key from the moment it starts: the
// keychain runs operations in the order they were started, so a read sent now
// would find that value anyway, only later. This is what lets a caller start a
// write without waiting for it. Only answers are remembered: a read that failed
// is not "absent", and a key whose write or delete failed is asked of the
// keychain again.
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
