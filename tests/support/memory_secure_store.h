#pragma once

#include "core/storage/secure_store.h"

#include <QMap>
#include <QSet>

// In-memory keychain for tests, with per-key failure injection.
class MemorySecureStore : public SecureStore {
public:
    enum Op { Read = 1, Write = 2, Remove = 4, All = 7 };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Makes `ops` on `key` throw; an empty key means every key.
    void failOn(const QString &key, int ops = All) { m_failures[key] |= ops; }
    void failEverything() { failOn(QString(), All); }
    void heal() { m_failures.clear(); }

    QMap<QString, QString> values; // what is stored, readable by tests directly
    QStringList log; // "read:key", "write:key", "remove:key" in call order

private:
    void check(const QString &key, Op op);
    QMap<QString, int> m_failures;
};
