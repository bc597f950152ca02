/*
 * Serves a request from bytes held in the Connection before asking the socket for more. Reads
 * advance m_offset through the buffered string, which a single recv refills once it is used up.
 * The offset belongs to the stream but the buffer to the connection, so keepRest has to run before
 * another stream takes over the same connection, or used bytes would be read again.
 */
#include "buffered_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devserver {

namespace {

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

} // namespace

int waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        // Zero means the time ran out and a negative value an error other than a signal; the
        // callers here treat both as not ready.
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

// Fractions of a millisecond are dropped: 1 s and 500999 µs give 1500.
int milliseconds(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

bool BufferedStream::is_readable() const {
    // Held bytes or a cut head answer without polling, since the socket may stay silent although
    // read would return at once.
    return m_offset < m_connection.buffered.size() || m_connection.cut ||
           waitFor(m_connection.fd, POLLIN, m_readTimeoutMs) > 0;
}

bool BufferedStream::is_writable() const { return waitFor(m_connection.fd, POLLOUT, m_writeTimeoutMs) > 0; }

ssize_t BufferedStream::read(char *ptr, size_t size) {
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
        // Zero is the peer's orderly close, passed on as the end of the stream; a negative value
        // is an error.
        if (n <= 0) return n;
        buffered.append(chunk, static_cast<std::size_t>(n));
    }
    // May return less than asked: with 30 bytes held, a request for 100 gets 30 and does not wait
    // for more.
    const std::size_t n = std::min(size, buffered.size() - m_offset);
    std::memcpy(ptr, buffered.data() + m_offset, n);
    m_offset += n;
    return static_cast<ssize_t>(n);
}

ssize_t BufferedStream::write(const char *ptr, size_t size) {
    if (!is_writable()) return -1;
    ssize_t n;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the process. The count returned can be below size.
    do n = ::send(m_connection.fd, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

void BufferedStream::get_remote_ip_and_port(std::string &ip, int &port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(m_connection.fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

void BufferedStream::get_local_ip_and_port(std::string &ip, int &port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_connection.fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

void BufferedStream::keepRest() {
    m_connection.buffered.erase(0, std::min(m_offset, m_connection.buffered.size()));
    m_offset = 0;
}

} // namespace devserver
