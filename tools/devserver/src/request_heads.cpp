#include "request_heads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <stdexcept>
#include <system_error>
#include <cstring>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection that was answered early may still send before it is
// closed: closing with unread bytes would reset it and could lose the answer.
constexpr std::chrono::milliseconds kDrainTime{1000};

int waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

int milliseconds(time_t sec, time_t usec) {
    return static_cast<int>(sec * 1000 + usec / 1000);
}

void ipAndPort(const sockaddr_storage &address, std::string &ip, int &port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        if (inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text)) ip = text;
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        if (inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text)) ip = text;
        port = ntohs(v6.sin6_port);
    }
}

// The connection's buffered bytes first, then the socket (or an end, when the head was cut).
class BufferedStream : public httplib::Stream {
public:
    BufferedStream(Connection &connection, int readTimeoutMs, int writeTimeoutMs)
        : m_connection(connection), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs) {}

    bool is_readable() const override {
        return m_offset < m_connection.buffered.size() || m_connection.cut
               || waitFor(m_connection.fd, POLLIN, m_readTimeoutMs) > 0;
    }
    bool is_writable() const override { return waitFor(m_connection.fd, POLLOUT, m_writeTimeoutMs) > 0; }

    ssize_t read(char *ptr, size_t size) override {
        std::string &buffered = m_connection.buffered;
        if (m_offset >= buffered.size()) {
            if (m_connection.cut) return 0;
            buffered.clear();
            m_offset = 0;
            if (waitFor(m_connection.fd, POLLIN, m_readTimeoutMs) <= 0) return -1;
            char chunk[4096];
            ssize_t n;
            do n = ::recv(m_connection.fd, chunk, sizeof chunk, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            buffered.append(chunk, static_cast<std::size_t>(n));
        }
        const std::size_t n = std::min(size, buffered.size() - m_offset);
        std::memcpy(ptr, buffered.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do n = ::send(m_connection.fd, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_connection.fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) ipAndPort(address, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_connection.fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) ipAndPort(address, ip, port);
    }
    socket_t socket() const override { return m_connection.fd; }

    // What the request left unread stays for the next one on the connection.
    void keepRest() {
        m_connection.buffered.erase(0, std::min(m_offset, m_connection.buffered.size()));
        m_offset = 0;
    }

private:
    Connection &m_connection;
    const int m_readTimeoutMs;
    const int m_writeTimeoutMs;
    std::size_t m_offset = 0;
};

} // namespace

// Holds connections until their head is in, on one thread; the workers answer them.
// The library's accept loop hands each connection over through enqueue, run at once.
class HeadGate : public httplib::TaskQueue {
public:
    explicit HeadGate(GatedServer &server)
        : m_server(server), m_limits(server.m_limits), m_workers(server.m_threads, std::make_shared<ConnectionThreadsSlot>()),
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

    // A new connection, or one coming back from a worker (to wait for its next
    // head, or to be drained after an early answer).
    void admit(std::shared_ptr<Connection> connection, bool fresh, bool drain) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (fresh) ++m_open;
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
        // Where the scan of the head goes on, the lines it has seen, and how far
        // the line it stands on is known to go on without an end.
        std::size_t scanned = 0;
        std::size_t lines = 0;
        std::size_t searched = 0;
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
    Head scan(Held &held) const {
        const std::string &bytes = held.connection->buffered;
        for (;;) {
            const auto end = bytes.find('\n', std::max(held.scanned, held.searched));
            held.searched = end == std::string::npos ? bytes.size() : 0;
            if (end == std::string::npos)
                return bytes.size() - held.scanned > m_limits.maxLineBytes ? Head::Refused : Head::Incomplete;
            const std::size_t length = end + 1 - held.scanned;
            if (held.lines > 0 && length == 2 && bytes[held.scanned] == '\r') return Head::Complete;
            if (length > m_limits.maxLineBytes) return Head::Refused;
            // The library reads the request line up to a NUL and wants CRLF at its end.
            if (held.lines == 0 && (length < 2 || bytes[end - 1] != '\r' || bytes.find('\0', held.scanned) < end))
                return Head::Refused;
            held.scanned = end + 1;
            if (++held.lines > m_limits.maxHeaders + 1) return Head::TooManyHeaders;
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
        if (held.lines == 0 && held.scanned == 0) {
            // Empty lines before a request line are ignored, as HTTP allows: what a
            // refused request left behind does not make a second answer.
            std::size_t skip = 0;
            while (buffered.compare(skip, 2, "\r\n") == 0) skip += 2;
            buffered.erase(0, skip);
            if (skip > 0) held.searched = 0;
            if (buffered.empty() && held.phase == Phase::Head) {
                held.phase = Phase::Idle;
                held.deadline = now + m_limits.idleTime;
            }
        }
        if (buffered.empty()) return true;
        if (held.phase == Phase::Idle) {
            held.phase = Phase::Head;
            held.headEnds = now + m_limits.headTime;
        }
        held.deadline = std::min(held.headEnds, now + m_silence);
        switch (scan(held)) {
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

    void handOver(std::shared_ptr<Connection> connection) {
        m_workers.enqueue([this, connection] {
            const bool open = m_server.serveOne(*connection);
            if (connection->cut)
                admit(connection, false, true);
            else if (open)
                admit(connection, false, false);
            else
                close(*connection);
        });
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
    m_gate->admit(std::move(connection), true, false);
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
