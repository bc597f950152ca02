#pragma once

#include "memory_secure_store.h"

#include <coroutine>
#include <deque>
#include <utility>

// A keychain whose writes and deletes wait until the test lets them through,
// then take effect one after another in the order they were started, as the
// real keychain runs its jobs. Reads answer at once with what has taken
// effect, so a read that reached it while a write waits sees the old value.
// Failures injected with failOn() apply when an operation takes effect.
class HeldSecureStore : public MemorySecureStore {
public:
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Started and not yet let through.
    int waiting() const { return m_started - m_let; }
    // Lets the `count` oldest waiting operations take effect, right here; by
    // default all, and those they start in turn.
    void letThrough(int count = -1);

private:
    struct Turn {
        HeldSecureStore *store;
        int number;
        bool await_ready() const { return store->m_let >= number; }
        void await_suspend(std::coroutine_handle<> waiting) { store->m_waiting.emplace_back(number, waiting); }
        void await_resume() const {}
    };
    void resumeLetThrough();

    int m_started = 0;
    int m_let = 0;
    std::deque<std::pair<int, std::coroutine_handle<>>> m_waiting; // in the order started
};
