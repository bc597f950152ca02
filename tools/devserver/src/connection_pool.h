#pragma once
// The threads that serve connections.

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

// Where the server finds its connection threads while it listens (the library
// makes and destroys them inside listen()).
struct ConnectionThreadsSlot {
    std::mutex mutex;
    ConnectionThreads *current = nullptr;
};

// One thread per connection, at most `limit` at once, started when a connection
// arrives. A fixed pool is held up by a few clients that send slowly (each byte
// inside the read time-out) or keep idle connections: everyone else then waits.
// Past the limit, connections wait for a free thread.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads(std::size_t limit, std::shared_ptr<ConnectionThreadsSlot> slot);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override { waitUntilIdle(); }

    // Returns once no connection is being served and every thread that served
    // one has ended: joined, so its thread-exit clean-up (OpenSSL's per-thread
    // error state, for one) has run as well.
    void waitUntilIdle();

private:
    void work(std::atomic<bool> &done);
    // Joins the threads that have finished their work.
    void reapLocked();

    const std::size_t m_limit;
    const std::shared_ptr<ConnectionThreadsSlot> m_slot;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_pending;
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_threads;
    std::size_t m_running = 0;
};

} // namespace devserver
