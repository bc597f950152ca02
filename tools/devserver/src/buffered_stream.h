#pragma once
// An open connection, and the library's stream over it that reads the bytes
// already taken from the socket first.

#include <httplib.h>

#include <cstddef>
#include <string>

namespace devserver {

// An open connection and the bytes read from it that no request has used yet.
struct Connection {
    int fd = -1;
    std::string buffered;
    // The head is cut short (a line too long, too slow): after `buffered` the request reads an end.
    bool cut = false;
    std::size_t served = 0;
    // Where the scan of the head goes on, the lines it has seen, and how far the
    // line it stands on is known to go on without an end.
    std::size_t scanned = 0;
    std::size_t lines = 0;
    std::size_t searched = 0;

    void newHead() { scanned = lines = searched = 0; }
};

// poll() on one descriptor, resumed after signals.
int waitFor(int fd, short events, int timeoutMs);
int milliseconds(time_t sec, time_t usec);

// The connection's buffered bytes first, then the socket (or an end, when the head was cut).
class BufferedStream : public httplib::Stream {
public:
    BufferedStream(Connection &connection, int readTimeoutMs, int writeTimeoutMs)
        : m_connection(connection), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_connection.fd; }

    // What the request left unread stays for the next one on the connection.
    void keepRest();

private:
    Connection &m_connection;
    const int m_readTimeoutMs;
    const int m_writeTimeoutMs;
    std::size_t m_offset = 0;
};

} // namespace devserver
