// The development backend's request bodies and path parameters, sent as raw
// bytes over loopback to a real server (temporary database, cheap password
// hashing). Every endpoint is reached with the fuzzer's own signed-in account,
// without a token or with a made-up one. Properties: every request is answered
// (no hang) and never with a server error; the server keeps serving; a second
// account's user record and sessions stay exactly as they were.

#include "fuzz_input.h"
#include "test_support.h"

#include <csignal>
#include <cstring>
#include <iterator>

namespace {

struct Route {
    const char *method;
    const char *path; // the parameter goes after it
    bool parameter;
};

const Route kRoutes[] = {
    {"POST", "/auth/login", false},
    {"POST", "/auth/register", false},
    {"POST", "/auth/forgot-password", false},
    {"GET", "/auth/me", false},
    {"PATCH", "/users/me", false},
    {"POST", "/auth/change-password", false},
    {"POST", "/auth/change-email", false},
    {"POST", "/auth/2fa/setup", false},
    {"POST", "/auth/2fa/enable", false},
    {"POST", "/auth/2fa/disable", false},
    {"GET", "/auth/sessions", false},
    {"DELETE", "/auth/sessions/", true},
    {"POST", "/auth/sessions/revoke-others", false},
    {"GET", "/auth/verify-email?token=", true},
    {"GET", "/auth/confirm-email?token=", true},
    {"GET", "/auth/reset-password?token=", true},
    {"POST", "/auth/reset-password", false},
    {"GET", "/dev/outbox", false},
};

const char *const kContentTypes[] = {"application/json", "application/x-www-form-urlencoded", "text/plain", ""};

const char *const kPassword = "fuzz-password-1";

struct World {
    // The server's own connection limit: requests that make it wait for a body
    // hold their thread for the read time-out.
    testing::ServerFixture server{[](devserver::Config &c) {
        c.passwordIterations = 2;
        c.threads = devserver::Config{}.threads;
    }};
    std::string victimToken;
    nlohmann::ordered_json victimUser;
    nlohmann::ordered_json victimSessions;
    std::string token;
    int accounts = 0;

    World() {
        server.createAccount("victim@example.com", kPassword, "Áldozat Anna");
        victimToken = server.signIn("victim@example.com", kPassword);
        victimUser = server.get("/auth/me", victimToken).body;
        victimSessions = sessionIds(victimToken);
        FUZZ_CHECK(victimUser.is_object() && victimSessions.size() == 1);
        newAccount();
    }

    nlohmann::ordered_json sessionIds(const std::string &who) {
        const auto answer = server.get("/auth/sessions", who);
        FUZZ_CHECK(answer.status == 200 && answer.body.is_array());
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (const auto &s : answer.body) ids.push_back(s.at("id"));
        return ids;
    }

    // The fuzzer's own account; a fresh one once it has locked itself out.
    void newAccount() {
        const std::string email = "fuzz" + std::to_string(++accounts) + "@example.com";
        server.createAccount(email, kPassword);
        token = server.signIn(email, kPassword);
    }
};

World &world() {
    static World *w = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return new World();
    }();
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    World &w = world();
    // Route (255: the parameter line is the whole request line's method and
    // target), token (0 none, 1 the parameter, else the fuzzer's own), Content-Type
    // (an index, or 255 and a line), the parameter line, the body.
    fuzz::Input in(data, size);
    const std::uint8_t routeIndex = in.byte();
    const bool anyTarget = routeIndex == 255;
    const Route &route = kRoutes[routeIndex % std::size(kRoutes)];
    const int tokenMode = in.byte();
    const std::uint8_t typeIndex = in.byte();
    const std::string contentType = typeIndex == 255 ? in.line() : kContentTypes[typeIndex % std::size(kContentTypes)];
    const std::string parameter = in.line();
    const std::string body = in.rest();

    std::string method = route.method;
    std::string target = route.path;
    if (anyTarget) {
        method = parameter.substr(0, parameter.find(' '));
        target = parameter;
    } else if (route.parameter) {
        target += parameter;
    }
    const std::string token = tokenMode == 0 ? std::string() : tokenMode == 1 ? parameter : w.token;

    const auto answer = testing::rawExchange(
        w.server.port(), testing::rawRequest(method, target, body, token, contentType), 10000, true);
    if (!answer.connected || answer.timedOut)
        std::fprintf(stderr, "request: connected %d, timed out %d, error %s\n", int(answer.connected),
                     int(answer.timedOut), answer.error ? std::strerror(answer.error) : "none");
    FUZZ_CHECK(answer.connected);
    FUZZ_CHECK(!answer.timedOut);
    if (answer.status() >= 500) {
        std::fprintf(stderr, "answer: %s\n", answer.bytes.c_str());
        FUZZ_CHECK(answer.status() < 500);
    }

    // Still serving, and the other account untouched.
    FUZZ_CHECK(w.server.get("/").status == 200);
    const auto victim = w.server.get("/auth/me", w.victimToken);
    FUZZ_CHECK(victim.status == 200);
    FUZZ_CHECK(victim.body == w.victimUser);
    FUZZ_CHECK(w.sessionIds(w.victimToken) == w.victimSessions);

    if (w.server.get("/auth/me", w.token).status != 200) w.newAccount();
    // The input ends only once the server has closed this last connection and
    // its threads have ended, so that nothing is half finished when libFuzzer
    // looks for leaks.
    const auto last = testing::rawExchange(w.server.port(), testing::rawRequest("GET", "/", ""), 30000, false);
    if (last.status() != 200 || last.timedOut)
        std::fprintf(stderr, "closing request: connected %d, timed out %d, error %s, answer: %s\n", int(last.connected),
                     int(last.timedOut), last.error ? std::strerror(last.error) : "none", last.bytes.c_str());
    FUZZ_CHECK(last.status() == 200 && !last.timedOut);
    // A connection thread lives on for a moment after closing; what it frees on
    // its way out (OpenSSL's per-thread error state) would count as leaked.
    w.server.waitUntilIdle();
    return 0;
}
