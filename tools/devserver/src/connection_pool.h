#pragma once
// The worker threads that answer requests.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace devserver {

class ConnectionThreads;

// Where the current threads can be found while they exist.
struct ConnectionThreadsSlot {
    std::mutex mutex;
    ConnectionThreads *current = nullptr;
};

// Threads started as work arrives, at most `limit` at once. A thread without
// work waits a while for more before it ends, so that a steady stream of
// requests does not start a thread for each. Past the limit, work waits for a
// free thread.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads(std::size_t limit, std::shared_ptr<ConnectionThreadsSlot> slot);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override { waitUntilIdle(); }

    // Returns once no work is left and every thread has ended (waiting ones are
    // told to end now): joined, so its thread-exit clean-up (OpenSSL's
    // per-thread error state, for one) has run as well.
    void waitUntilIdle();

private:
    void work(std::atomic<bool> &done);
    // Joins the threads that have finished their work.
    void reapLocked();

    const std::size_t m_limit;
    const std::shared_ptr<ConnectionThreadsSlot> m_slot;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::condition_variable m_work;
    std::deque<std::function<void()>> m_pending;
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_threads;
    std::size_t m_running = 0;
    std::size_t m_waiting = 0; // threads waiting for work
    std::size_t m_endWaiting = 0; // callers of waitUntilIdle that want waiting threads gone
};

} // namespace devserver
