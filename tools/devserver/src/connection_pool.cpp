/*
 * Runs queued tasks on threads that are started on demand and end after idling. enqueue and the
 * workers share the queue and the counters under m_mutex, which is released while a task runs. A
 * finishing worker sets its done flag, by which reapLocked knows that it can be joined.
 */
#include "connection_pool.h"

#include <chrono>
#include <system_error>

namespace devserver {

namespace {

constexpr std::chrono::seconds kLinger{5};

} // namespace

ConnectionThreads::ConnectionThreads(std::size_t limit, std::shared_ptr<ConnectionThreadsSlot> slot)
    : m_limit(limit), m_slot(std::move(slot)) {
    std::lock_guard<std::mutex> lock(m_slot->mutex);
    m_slot->current = this;
}

ConnectionThreads::~ConnectionThreads() {
    {
        std::lock_guard<std::mutex> lock(m_slot->mutex);
        // A newer pool may have registered itself in the slot meanwhile, and its entry must stay.
        // Clearing comes before shutdown so that nobody finds this pool through the slot while it
        // is ending.
        if (m_slot->current == this) m_slot->current = nullptr;
    }
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(m_mutex);
    reapLocked();
    m_pending.push_back(std::move(task));
    m_work.notify_one();
    // A notified thread counts as waiting until it gets the lock back, so the queue length is
    // compared with the count: two tasks for two waiting threads start nothing, a third task
    // starts a thread if the limit allows.
    if (m_pending.size() <= m_waiting || m_running >= m_limit) return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        m_threads.push_back({std::thread([this, done] { work(*done); }), done});
        ++m_running;
    } catch (const std::system_error &) {
        // No thread to be had: a running worker takes the work later; with
        // none running it is served here rather than left waiting (or the accept
        // loop ending on the exception).
        if (m_running > 0) return;
        auto now = std::move(m_pending.back());
        m_pending.pop_back();
        lock.unlock();
        now();
    }
}

void ConnectionThreads::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_endWaiting;
    m_work.notify_all();
    m_idle.wait(lock, [this] { return m_running == 0; });
    --m_endWaiting;
    reapLocked();
}

void ConnectionThreads::work(std::atomic<bool> &done) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_pending.empty()) {
            auto task = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (m_endWaiting > 0) break;
        ++m_waiting;
        // The condition is checked once more at the timeout, so a task arriving at the last moment
        // is still taken.
        const bool more = m_work.wait_for(lock, kLinger, [this] { return !m_pending.empty() || m_endWaiting > 0; });
        --m_waiting;
        if (!more) break;
    }
    // Done under the lock, as the last use of shared state: whoever sees the flag while holding
    // m_mutex can join without a deadlock.
    --m_running;
    done = true;
    m_idle.notify_all();
}

void ConnectionThreads::reapLocked() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (*it->second) {
            it->first.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace devserver
