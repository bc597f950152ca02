#include "request_heads.h"

#include "buffered_stream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <stdexcept>
#include <system_error>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection that was answered early may still send before it is
// closed: closing with unread bytes would reset it and could lose the answer.
constexpr std::chrono::milliseconds kDrainTime{1000};
// How long a worker waits for the next request on a kept-alive connection.
constexpr int kNextHeadWaitMs = 100;

} // namespace

// Holds connections until their head is in, on one thread; the workers answer them.
// The library's accept loop hands each connection over through enqueue, run at once.
class HeadGate : public httplib::TaskQueue {
public:
    explicit HeadGate(GatedServer &server)
        : m_server(server),
          m_limits(server.m_limits),
          m_workers(server.m_threads, std::make_shared<ConnectionThreadsSlot>()),
          m_silence(milliseconds(server.read_timeout_sec_, server.read_timeout_usec_)),
          m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (m_wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        m_thread = std::thread([this] { run(); });
        std::lock_guard<std::mutex> lock(m_server.m_gateMutex);
        m_server.m_gate = this;
    }

    ~HeadGate() override {
        {
            std::lock_guard<std::mutex> lock(m_server.m_gateMutex);
            if (m_server.m_gate == this) m_server.m_gate = nullptr;
        }
        shutdown();
        ::close(m_wakeFd);
    }

    void enqueue(std::function<void()> task) override { task(); }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable()) m_thread.join();
        m_workers.waitUntilIdle();
    }

    // A new connection: served at once when its head is in already, else it waits here.
    void admitFresh(std::shared_ptr<Connection> connection) {
        bool stopping;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_open;
            stopping = m_stopping;
        }
        if (stopping)
            close(*connection);
        else if (!headIsIn(*connection))
            admit(std::move(connection), false);
        else
            handOver(std::move(connection));
    }

    // A connection back from a worker, to wait for its next head or to be
    // drained after an early answer.
    void admit(std::shared_ptr<Connection> connection, bool drain) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_stopping) {
                m_incoming.push_back({std::move(connection), drain});
                connection = nullptr;
            }
        }
        if (connection)
            close(*connection);
        else
            wake();
    }

    void waitUntilIdle() {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_idle.wait(lock, [this] { return m_open == 0; });
        }
        m_workers.waitUntilIdle();
    }

private:
    enum class Phase { Idle, Head, Draining };
    // Refused: the library refuses it from what came (a line too long, a request line not ended by CRLF).
    enum class Head { Incomplete, Complete, TooManyHeaders, Refused };
    struct Held {
        std::shared_ptr<Connection> connection;
        Phase phase;
        Clock::time_point deadline;
        Clock::time_point headEnds{};
    };
    struct Incoming {
        std::shared_ptr<Connection> connection;
        bool drain;
    };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }

    void close(Connection &connection) {
        if (connection.fd >= 0) {
            ::shutdown(connection.fd, SHUT_RDWR);
            ::close(connection.fd);
            connection.fd = -1;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_open;
        m_idle.notify_all();
    }

    // Reads the head's lines as the library will: the first is the request line,
    // a bare CRLF ends the head.
    Head scan(Connection &c) const {
        const std::string &bytes = c.buffered;
        if (c.lines > m_limits.maxHeaders + 1) return Head::TooManyHeaders;
        for (;;) {
            const auto end = bytes.find('\n', std::max(c.scanned, c.searched));
            c.searched = end == std::string::npos ? bytes.size() : 0;
            if (end == std::string::npos)
                return bytes.size() - c.scanned > m_limits.maxLineBytes ? Head::Refused : Head::Incomplete;
            const std::size_t length = end + 1 - c.scanned;
            if (c.lines > 0 && length == 2 && bytes[c.scanned] == '\r') return Head::Complete;
            if (length > m_limits.maxLineBytes) return Head::Refused;
            // The library reads the request line up to a NUL and wants CRLF at its end.
            if (c.lines == 0 && (length < 2 || bytes[end - 1] != '\r' || bytes.find('\0', c.scanned) < end))
                return Head::Refused;
            c.scanned = end + 1;
            if (++c.lines > m_limits.maxHeaders + 1) return Head::TooManyHeaders;
        }
    }

    // Empty lines before a request line are ignored, as HTTP allows: what a
    // refused request left behind does not make a second answer.
    static void skipEmptyLines(Connection &c) {
        if (c.lines != 0 || c.scanned != 0) return;
        std::size_t skip = 0;
        while (c.buffered.compare(skip, 2, "\r\n") == 0) skip += 2;
        c.buffered.erase(0, skip);
        if (skip > 0) c.searched = 0;
    }

    // Reads one piece of what has come, without waiting: the limits are checked
    // between pieces. An end or an error is left for the gate to see.
    static void readAvailable(Connection &c) {
        char chunk[16384];
        ssize_t n;
        do n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n > 0) c.buffered.append(chunk, static_cast<std::size_t>(n));
    }

    // True when what has come holds a head a worker can answer at once (a
    // refused one included); false when it must wait, or the client has gone.
    bool headIsIn(Connection &c) const {
        readAvailable(c);
        skipEmptyLines(c);
        if (c.buffered.empty()) return false;
        switch (scan(c)) {
        case Head::Complete: return true;
        case Head::Refused: c.cut = true; return true;
        default: return false;
        }
    }

    void startDraining(Held &held) {
        ::shutdown(held.connection->fd, SHUT_WR);
        held.phase = Phase::Draining;
        held.deadline = Clock::now() + kDrainTime;
    }

    // Acts on what a waiting connection has sent; false once it has left the gate.
    bool advance(Held &held) {
        if (held.phase == Phase::Draining) {
            held.connection->buffered.clear();
            return true;
        }
        std::string &buffered = held.connection->buffered;
        const auto now = Clock::now();
        skipEmptyLines(*held.connection);
        if (buffered.empty() && held.phase == Phase::Head) {
            held.phase = Phase::Idle;
            held.deadline = now + m_limits.idleTime;
        }
        if (buffered.empty()) return true;
        if (held.phase == Phase::Idle) {
            held.phase = Phase::Head;
            held.headEnds = now + m_limits.headTime;
        }
        held.deadline = std::min(held.headEnds, now + m_silence);
        switch (scan(*held.connection)) {
        case Head::Incomplete: return true;
        case Head::TooManyHeaders: {
            const std::string &answer = m_limits.tooManyHeadersAnswer;
            [[maybe_unused]] const ssize_t n =
                ::send(held.connection->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            startDraining(held);
            return true;
        }
        case Head::Refused: held.connection->cut = true; break;
        case Head::Complete: break;
        }
        handOver(std::move(held.connection));
        return false;
    }

    // A kept-alive client usually sends its next request at once: waiting a
    // moment for it here saves two hand-overs between threads. Only a whole head
    // keeps the worker; one that begins slowly goes to the gate.
    bool nextHeadSoon(Connection &c) const {
        if (headIsIn(c)) return true;
        if (!c.buffered.empty() || waitFor(c.fd, POLLIN, kNextHeadWaitMs) <= 0) return false;
        return headIsIn(c);
    }

    void handOver(std::shared_ptr<Connection> connection) {
        m_workers.enqueue([this, connection] { serve(connection); });
    }

    // On a worker: answers the request, and the next ones while each is in
    // already; the gate waits for the rest.
    void serve(const std::shared_ptr<Connection> &connection) {
        for (;;) {
            const bool open = m_server.serveOne(*connection);
            if (connection->cut) return admit(connection, true);
            if (!open) return close(*connection);
            connection->newHead();
            if (!nextHeadSoon(*connection)) return admit(connection, false);
        }
    }

    void run() {
        std::vector<Held> held;
        std::vector<pollfd> polled;
        for (;;) {
            std::vector<Incoming> incoming;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) break;
                incoming.swap(m_incoming);
            }
            const auto now = Clock::now();
            for (auto &entry : incoming) {
                Held h{std::move(entry.connection), Phase::Idle, now + m_limits.idleTime};
                if (entry.drain) startDraining(h);
                if (advance(h)) held.push_back(std::move(h));
            }

            polled.assign(1, pollfd{m_wakeFd, POLLIN, 0});
            auto nearest = Clock::now() + std::chrono::seconds(1);
            for (const auto &h : held) {
                polled.push_back({h.connection->fd, POLLIN, 0});
                nearest = std::min(nearest, h.deadline);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
            const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(0, wait)) + 1);
            if (ready < 0 && errno != EINTR) break;
            if (polled[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
            }

            const auto after = Clock::now();
            std::vector<Held> kept;
            kept.reserve(held.size());
            for (std::size_t i = 0; i < held.size(); ++i) {
                Held &h = held[i];
                bool open = true;
                if (polled[i + 1].revents) {
                    char chunk[16384];
                    const ssize_t n = ::recv(h.connection->fd, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (n > 0) {
                        h.connection->buffered.append(chunk, static_cast<std::size_t>(n));
                        if (!advance(h)) continue;
                    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                        open = false;
                    }
                }
                if (open && after >= h.deadline) {
                    // Too slow a head is answered as the library answers a read time-out.
                    if (h.phase == Phase::Head) {
                        h.connection->cut = true;
                        handOver(std::move(h.connection));
                        continue;
                    }
                    // An idle kept-alive connection, or the end of draining.
                    open = false;
                }
                if (open)
                    kept.push_back(std::move(h));
                else
                    close(*h.connection);
            }
            held.swap(kept);
        }
        for (auto &h : held) close(*h.connection);
        std::vector<Incoming> left;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            left.swap(m_incoming);
        }
        for (auto &entry : left) close(*entry.connection);
    }

    GatedServer &m_server;
    const HeadLimits &m_limits;
    ConnectionThreads m_workers;
    const std::chrono::milliseconds m_silence;
    const int m_wakeFd;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<Incoming> m_incoming;
    bool m_stopping = false;
    std::size_t m_open = 0;
    std::thread m_thread;
};

GatedServer::GatedServer() {
    new_task_queue = [this] { return new HeadGate(*this); };
}

GatedServer::~GatedServer() = default;

void GatedServer::waitUntilIdle() {
    // Holding the mutex keeps the gate from being destroyed meanwhile; its
    // destructor waits for the same thing.
    std::lock_guard<std::mutex> lock(m_gateMutex);
    if (m_gate) m_gate->waitUntilIdle();
}

bool GatedServer::process_and_close_socket(socket_t sock) {
    auto connection = std::make_shared<Connection>();
    connection->fd = sock;
    std::lock_guard<std::mutex> lock(m_gateMutex);
    if (!m_gate) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    m_gate->admitFresh(std::move(connection));
    return true;
}

bool GatedServer::serveOne(Connection &connection) {
    ++connection.served;
    const bool lastRequest = connection.served >= m_limits.keepAliveRequests;
    bool connectionClosed = false;
    BufferedStream stream(connection, milliseconds(read_timeout_sec_, read_timeout_usec_),
                          milliseconds(write_timeout_sec_, write_timeout_usec_));
    const bool ok = process_request(stream, lastRequest, connectionClosed, nullptr);
    stream.keepRest();
    return ok && !connectionClosed && !lastRequest && svr_sock_ != INVALID_SOCKET;
}

} // namespace devserver
