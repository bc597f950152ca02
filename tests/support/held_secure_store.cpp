/*
 * Parks each write and delete on a numbered turn before handing it to the in-memory store, and
 * letThrough resumes the parked coroutines.
 */
#include "held_secure_store.h"

#include <algorithm>

QCoro::Task<void> HeldSecureStore::write(QString key, QString value) {
    co_await Turn{this, ++m_started};
    co_await MemorySecureStore::write(key, value);
}

QCoro::Task<void> HeldSecureStore::remove(QString key) {
    co_await Turn{this, ++m_started};
    co_await MemorySecureStore::remove(key);
}

void HeldSecureStore::resumeLetThrough() {
    while (!m_waiting.empty() && m_waiting.front().first <= m_let) {
        const std::coroutine_handle<> next = m_waiting.front().second;
        // Taken off before resuming, because the resumed coroutine may start another operation
        // that appends to m_waiting.
        m_waiting.pop_front();
        next.resume();
    }
}

void HeldSecureStore::letThrough(int count) {
    if (count >= 0) {
        // Capped at what has started, so letThrough(5) with 2 waiting leaves no credit for later
        // operations.
        m_let = std::min(m_started, m_let + count);
        resumeLetThrough();
        return;
    }
    // Also what the operations let through start in turn (clear's next delete).
    while (m_let < m_started) {
        m_let = m_started;
        resumeLetThrough();
    }
}
