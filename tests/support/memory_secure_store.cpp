/*
 * Each operation logs its key, then checks for an injected failure, then touches the map, so a
 * failed call is logged but changes nothing.
 */
#include "memory_secure_store.h"

void MemorySecureStore::check(const QString &key, Op op) {
    // Failures for this key and for every key combine: Write (2) here with Remove (4) everywhere
    // gives 6, so reads still pass.
    const int ops = m_failures.value(key) | m_failures.value(QString());
    if (ops & op) throw SecureStoreError("injected failure");
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    log << QStringLiteral("read:") + key;
    check(key, Read);
    if (!values.contains(key)) co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    log << QStringLiteral("write:") + key;
    check(key, Write);
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    log << QStringLiteral("remove:") + key;
    check(key, Remove);
    values.remove(key);
    co_return;
}
