#pragma once
// The development backend: every endpoint the client calls, backed by SQLite.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace devserver {

struct Config {
    std::string host = "127.0.0.1";
    int port = 7015; // 0 picks a free port
    std::string dbPath;
    std::int64_t tokenTtlSeconds = 7 * 24 * 3600;
    // Raw key bytes from --signing-key-file; without it a key is kept in the database.
    std::optional<std::string> signingKey;
    int passwordIterations = 600000;
    std::size_t maxBodyBytes = 64 * 1024;
    // Requests answered at once, each on its own worker thread while it lasts;
    // connections wait for their request head without one.
    std::size_t threads = 512;
    // Microseconds since the Unix epoch; tests move it to check expiry and code windows.
    std::function<std::int64_t()> clock;
    std::ostream *console = nullptr; // where the outbox is printed; none when null
};

std::int64_t systemClockMicros();
std::string defaultDatabasePath();
bool isLoopbackAddress(const std::string &address);

class DevServer {
public:
    explicit DevServer(Config config);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Binds the listening socket and returns the port; throws when it cannot.
    int bind();
    // Serves until stop(); bind() first. False when serving failed.
    bool listen();
    // bind() and listen() on a background thread.
    int start();
    void stop();
    // Returns once no connection is being served and every connection thread
    // has ended, for tests that look at the process between requests.
    void waitUntilIdle();
    int port() const { return m_port; }
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace devserver
