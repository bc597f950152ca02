#pragma once
// A tiny test harness: checks that report and go on, REQUIRE that ends the case,
// a registry of named cases, and a server fixture reached through real HTTP.

#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testing {

using json = nlohmann::ordered_json;

struct Abort {};

inline int &failureCount() {
    static int count = 0;
    return count;
}

inline std::string &currentCase() {
    static std::string name;
    return name;
}

inline void fail(const char *file, int line, const std::string &what) {
    ++failureCount();
    std::cerr << file << ":" << line << ": FAIL in " << currentCase() << ": " << what << "\n";
}

template <typename T>
std::string show(const T &value) {
    std::ostringstream out;
    if constexpr (std::is_same_v<T, json>) {
        out << value.dump();
    } else if constexpr (std::is_same_v<T, bool>) {
        out << (value ? "true" : "false");
    } else {
        out << value;
    }
    return out.str();
}

#define CHECK(cond)                                                           \
    do {                                                                      \
        if (!(cond)) ::testing::fail(__FILE__, __LINE__, "CHECK(" #cond ")"); \
    } while (0)

#define CHECK_EQ(actual, expected)                                                                                 \
    do {                                                                                                           \
        const auto a_ = (actual);                                                                                  \
        const auto e_ = (expected);                                                                                \
        if (!(a_ == e_))                                                                                           \
            ::testing::fail(__FILE__, __LINE__,                                                                    \
                            std::string(#actual " == " #expected ": got ") + ::testing::show(a_) + ", expected " + \
                                ::testing::show(e_));                                                              \
    } while (0)

#define REQUIRE(cond)                                                  \
    do {                                                               \
        if (!(cond)) {                                                 \
            ::testing::fail(__FILE__, __LINE__, "REQUIRE(" #cond ")"); \
            throw ::testing::Abort{};                                  \
        }                                                              \
    } while (0)

struct Case {
    std::string name;
    std::function<void()> body;
};

inline std::vector<Case> &registry() {
    static std::vector<Case> cases;
    return cases;
}

struct Register {
    Register(const char *name, std::function<void()> body) { registry().push_back({name, std::move(body)}); }
};

#define TEST_CASE(name)                                      \
    static void name();                                      \
    static ::testing::Register register_##name(#name, name); \
    static void name()

// A fresh temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

struct Answer {
    int status = 0; // 0 when the connection failed
    json body; // discarded when the answer is not JSON
    std::string raw;
    httplib::Headers headers;
    std::string header(const std::string &name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

Answer request(const std::string &host, int port, const std::string &method, const std::string &path,
               const std::string &body = {}, const httplib::Headers &headers = {},
               const std::string &contentType = "application/json");

// Bytes written as they are to a loopback connection, and what came back before
// the server closed it or `timeoutMs` passed (timedOut tells which).
struct RawAnswer {
    bool connected = false;
    bool timedOut = false;
    int error = 0; // errno of the call that ended the exchange, 0 for the server's close or the time-out
    std::string bytes;
    int status() const; // from the status line; 0 when there is none
};
// With `firstAnswer` it stops once one whole answer (headers and Content-Length
// bytes) is in, instead of waiting for the close.
RawAnswer rawExchange(int port, const std::string &bytes, int timeoutMs = 10000, bool firstAnswer = false);
// A request with Content-Length and "Connection: close", every byte as given.
std::string rawRequest(const std::string &method, const std::string &target, const std::string &body,
                       const std::string &token = {}, const std::string &contentType = "application/json");

// One server on an ephemeral port over a temporary database, with a clock the test moves.
class ServerFixture {
public:
    explicit ServerFixture(std::function<void(devserver::Config &)> adjust = {});
    ~ServerFixture();

    void restart();
    void advance(std::int64_t seconds) { clock_ += seconds * 1'000'000; }
    std::int64_t nowSeconds() const { return clock_ / 1'000'000; }
    void setNowSeconds(std::int64_t seconds) { clock_ = seconds * 1'000'000; }
    int port() const { return server_->port(); }
    // See DevServer::waitUntilIdle.
    void waitUntilIdle() { server_->waitUntilIdle(); }
    const std::string &dbPath() const { return dbPath_; }
    std::string console() const { return console_.str(); }

    Answer call(const std::string &method, const std::string &path, const std::optional<json> &body = std::nullopt,
                const std::string &token = {}, httplib::Headers headers = {});
    Answer get(const std::string &path, const std::string &token = {}) {
        return call("GET", path, std::nullopt, token);
    }
    Answer post(const std::string &path, const json &body, const std::string &token = {}) {
        return call("POST", path, body, token);
    }

    // Registers, confirms from the outbox and returns nothing; REQUIREs each step.
    void createAccount(const std::string &email, const std::string &password, const std::string &name = "Teszt Elek");
    std::string signIn(const std::string &email, const std::string &password, json extra = json::object(),
                       httplib::Headers headers = {});
    json outbox();
    // The link of the newest e-mail to this address, or empty.
    std::string lastLinkTo(const std::string &address);
    // Opens a link of the outbox (it points at this server) with GET.
    Answer openLink(const std::string &link);

private:
    void startServer();

    TempDir dir_;
    std::string dbPath_;
    std::atomic<std::int64_t> clock_;
    std::ostringstream console_;
    std::function<void(devserver::Config &)> adjust_;
    std::unique_ptr<devserver::DevServer> server_;
};

// Independent RFC 6238 code for a base32 secret at a step; used to drive the server.
std::string totpAt(const std::string &base32Secret, std::int64_t step);
std::string base64UrlDecode(const std::string &text);

} // namespace testing
