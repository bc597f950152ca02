#pragma once
// Connections wait for their request head here, on one thread, before a worker
// takes them. A worker thread is held only while a whole head is in: a client
// that sends slowly, or not at all, holds no one up.

#include "buffered_stream.h"
#include "connection_pool.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

struct HeadLimits {
    std::size_t maxHeaders = 100;
    // Longer lines are answered by the library (414 or 400) from what came so far.
    std::size_t maxLineBytes = 8192 + 2;
    // From the first byte of a head to its blank line. When it runs out, or the
    // client falls silent for the read time-out, the library answers from what came.
    std::chrono::milliseconds headTime{10000};
    // Before the first byte of a head, on a new or kept-alive connection.
    std::chrono::milliseconds idleTime{2000};
    std::size_t keepAliveRequests = 100;
    // Written as it is when a head has too many headers.
    std::string tooManyHeadersAnswer;
};

class HeadGate;

// The library's server, with the gate between its accept loop and the workers.
class GatedServer : public httplib::Server {
public:
    GatedServer();
    ~GatedServer() override;

    void setLimits(HeadLimits limits) { m_limits = std::move(limits); }
    void setThreads(std::size_t threads) { m_threads = threads; }
    // Returns once no connection is open and every worker thread has ended.
    void waitUntilIdle();

private:
    friend class HeadGate;
    // Called by the accept loop for each connection: hands it to the gate.
    bool process_and_close_socket(socket_t sock) override;
    // Answers the request at the start of the connection; true when it stays open.
    bool serveOne(Connection &connection);

    HeadLimits m_limits;
    std::size_t m_threads = 512;
    std::mutex m_gateMutex;
    HeadGate *m_gate = nullptr;
};

} // namespace devserver
