/*
 * Sets up and runs the development HTTP server: it joins the backend to the gated library server,
 * registers the routes, and controls binding, serving and stopping. Settings travel from Config
 * into the backend, and configure() passes the relevant ones on to the server before any route is
 * added. bind() has to come before listen(); start() does both, but moves only the serving to a
 * background thread. The socket-options callback records the listening descriptor during binding,
 * and bind() then uses it to change the backlog.
 */
#include "server.h"

#include "backend.h"
#include "http_reply.h"
#include "messages.h"
#include "request_heads.h"
#include "routes.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace devserver {

std::int64_t systemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string defaultDatabasePath() {
    std::string base;
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME, and without either the
    // path starts at the current directory.
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char *home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/veltrincrm-devserver/dev.sqlite3";
}

// An IPv4 address mapped into IPv6 first loses its seven-character prefix; then the top byte must
// be 127, so the whole 127 block counts. Host names, "localhost" included, do not parse and give
// false.
bool isLoopbackAddress(const std::string &address) {
    if (address == "::1") return true;
    std::string v4 = address;
    if (v4.rfind("::ffff:", 0) == 0) v4 = v4.substr(7);
    in_addr parsed{};
    if (inet_pton(AF_INET, v4.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

namespace {

constexpr std::size_t kKeepAliveRequests = 100;
constexpr int kKeepAliveSeconds = 2;

} // namespace

struct DevServer::Impl {
    Backend backend;
    // Declared after backend so that it is destroyed first: the route handlers inside it hold
    // references to backend.
    GatedServer http;
    int listenFd = -1;

    explicit Impl(Config config) : backend(std::move(config)) {
        configure();
        addDevRoutes(http, backend);
        addAuthRoutes(http, backend);
        addAccountRoutes(http, backend);
        addTwoFactorRoutes(http, backend);
        addSessionRoutes(http, backend);
        addEmailPages(http, backend);
    }

    void configure() {
        // The constructor has already moved its argument away, so the settings are read from the
        // backend's copy.
        const Config &config = backend.config;
        http.set_payload_max_length(config.maxBodyBytes);
        http.setThreads(config.threads ? config.threads : 8);
        http.set_keep_alive_max_count(kKeepAliveRequests);
        http.set_keep_alive_timeout(kKeepAliveSeconds);
        HeadLimits limits;
        limits.keepAliveRequests = kKeepAliveRequests;
        limits.idleTime = std::chrono::seconds(kKeepAliveSeconds);
        const std::string refusal = dumpJson({{"detail", text::kBadRequest}});
        // The gate sends this text unchanged, so it must be a complete response, with
        // Content-Length equal to the byte size of the JSON body.
        limits.tooManyHeadersAnswer = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                                      "Content-Type: application/json; charset=utf-8\r\n"
                                      "Content-Length: " +
                                      std::to_string(refusal.size()) + "\r\nConnection: close\r\n\r\n" + refusal;
        http.setLimits(std::move(limits));
        http.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // Accepted connections inherit this; without it small answers wait for delayed ACKs.
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            listenFd = sock;
        });

        // A body that a route already wrote is left alone. Only empty error answers get the JSON
        // detail: 404 and 413 have their own texts, 500 and above share one, and the rest, such as
        // 414, read as a bad request.
        http.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                const char *detail = res.status == 404   ? text::kNotFound
                                     : res.status == 413 ? text::kTooLarge
                                     : res.status >= 500 ? text::kServerError
                                                         : text::kBadRequest;
                res.set_content(dumpJson({{"detail", detail}}), "application/json; charset=utf-8");
                return httplib::Server::HandlerResponse::Handled;
            }));
        // Rethrowing is the way to reach the message inside an exception_ptr. The message goes to
        // stderr only; the client gets a fixed 500 text.
        http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception &e) {
                std::cerr << "veltrincrm-devserver: " << e.what() << '\n';
            } catch (...) {}
            writeJson(res, 500, {{"detail", text::kServerError}});
        });
    }
};

DevServer::DevServer(Config config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

// The serving thread uses m_impl, and destroying a joinable std::thread ends the process, so the
// thread is joined before the members go.
DevServer::~DevServer() { stop(); }

int DevServer::bind() {
    auto &impl = *m_impl;
    const Config &config = impl.backend.config;
    int port = config.port;
    if (port == 0) {
        port = impl.http.bind_to_any_port(config.host);
        if (port <= 0) throw std::runtime_error("cannot bind to " + config.host);
    } else if (!impl.http.bind_to_port(config.host, port)) {
        throw std::runtime_error("cannot bind to " + config.host + ":" + std::to_string(port));
    }
    // The library listens with a tiny backlog; a burst of clients needs more room.
    if (impl.listenFd >= 0) ::listen(impl.listenFd, SOMAXCONN);
    // With a configured port of 0 the real port is known only now, so the backend and port() both
    // take it from here.
    impl.backend.port = port;
    m_port = port;
    return port;
}

bool DevServer::listen() { return m_impl->http.listen_after_bind(); }

int DevServer::start() {
    // Binding on the caller's thread lets a failure reach the caller as an exception and makes the
    // port known on return.
    int port = bind();
    m_thread = std::thread([this] { listen(); });
    return port;
}

void DevServer::stop() {
    m_impl->http.stop();
    // The test lets the destructor call stop() again after an explicit stop, or when start() was
    // never used.
    if (m_thread.joinable()) m_thread.join();
}

void DevServer::waitUntilIdle() { m_impl->http.waitUntilIdle(); }

std::string DevServer::baseUrl() const { return m_impl->backend.linkBase(); }

} // namespace devserver
