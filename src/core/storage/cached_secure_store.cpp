/*
 * Answers reads from memory and passes the rest to the inner store. Each operation that reaches
 * the inner store takes a new generation number for its key, and its outcome may change the memory
 * only while that number is the latest.
 */
#include "core/storage/cached_secure_store.h"

#include <exception>

CachedSecureStore::CachedSecureStore(std::shared_ptr<SecureStore> inner)
    : m_inner(std::move(inner)), m_state(std::make_shared<State>()) {}

QCoro::Task<std::optional<QString>> CachedSecureStore::read(QString key) {
    // These copies keep both objects alive if the store is destroyed during the wait.
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<SecureStore> inner = m_inner;
    if (const auto it = state->known.constFind(key); it != state->known.cend()) co_return *it;
    // If this read takes 1 and a write then takes 2, the read's answer is returned but not
    // remembered.
    const quint64 mine = ++state->generation[key];
    std::optional<QString> value = co_await inner->read(key);
    // A write or delete that started meanwhile knows better.
    if (state->generation.value(key) == mine) state->known.insert(key, value);
    co_return value;
}

QCoro::Task<void> CachedSecureStore::write(QString key, QString value) {
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<SecureStore> inner = m_inner;
    const quint64 mine = ++state->generation[key];
    state->known.insert(key, value);
    try {
        co_await inner->write(key, value);
    } catch (...) {
        // Not stored: unless a later operation took over, the keychain decides again.
        if (state->generation.value(key) == mine) state->known.remove(key);
        throw;
    }
}

QCoro::Task<void> CachedSecureStore::remove(QString key) {
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<SecureStore> inner = m_inner;
    const quint64 mine = ++state->generation[key];
    // An entry without a value means known to be absent, which `read` also answers from memory.
    state->known.insert(key, std::nullopt);
    try {
        co_await inner->remove(key);
    } catch (...) {
        if (state->generation.value(key) == mine) state->known.remove(key);
        throw;
    }
}
