// Hostile clients against a real server over loopback: oversized headers and
// bodies, slow senders, malformed JSON, SQL metacharacters and NUL bytes in
// every field, tricks on the session id. The server must answer each (never
// with a server error), keep serving others, and leave the other account's rows
// exactly as they were (read straight from the database).

#include "test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace testing;

namespace {

const char *const kPassword = "hostile-password-1";

// Every row that belongs to the account, as text, from the database file itself.
std::string rowsOf(const std::string &dbPath, const std::string &email) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "<cannot open>";
    }
    std::string out;
    const char *queries[] = {
        "SELECT * FROM users WHERE email = ?1",
        "SELECT * FROM sessions WHERE user_id = (SELECT id FROM users WHERE email = ?1) ORDER BY id",
        "SELECT * FROM recovery_codes WHERE user_id = (SELECT id FROM users WHERE email = ?1) ORDER BY id",
        "SELECT * FROM email_tokens WHERE user_id = (SELECT id FROM users WHERE email = ?1) ORDER BY token_hash",
    };
    for (const char *sql : queries) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            out += "<cannot read>";
            continue;
        }
        sqlite3_bind_text(statement, 1, email.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto *text = sqlite3_column_text(statement, c);
                out += text ? std::string(reinterpret_cast<const char *>(text), sqlite3_column_bytes(statement, c))
                            : "NULL";
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(statement);
        out += "--\n";
    }
    sqlite3_close(db);
    return out;
}

// Two accounts: the attacker's (signed in, its token used below) and the victim's.
struct Accounts {
    ServerFixture server;
    std::string victimRows;
    std::string token;

    explicit Accounts(std::function<void(devserver::Config &)> adjust = {}) : server(std::move(adjust)) {
        server.createAccount("victim@example.com", kPassword, "Áldozat Anna");
        server.signIn("victim@example.com", kPassword);
        server.createAccount("attacker@example.com", kPassword, "Támadó Tamás");
        token = server.signIn("attacker@example.com", kPassword);
        victimRows = rowsOf(server.dbPath(), "victim@example.com");
        REQUIRE(victimRows.find("Áldozat Anna") != std::string::npos);
    }

    void checkVictimUntouched() {
        CHECK_EQ(rowsOf(server.dbPath(), "victim@example.com"), victimRows);
        CHECK_EQ(server.get("/").status, 200);
    }
};

struct Endpoint {
    const char *method;
    const char *path;
    bool authenticated;
    std::vector<const char *> fields;
};

const std::vector<Endpoint> &endpoints() {
    static const std::vector<Endpoint> list = {
        {"POST", "/auth/login", false, {"email", "password", "otp_code", "recovery_code", "ip_address"}},
        {"POST", "/auth/register", false, {"email", "full_name", "password", "ip_address"}},
        {"POST", "/auth/forgot-password", false, {"email"}},
        {"PATCH", "/users/me", true, {"full_name"}},
        {"POST", "/auth/change-password", true, {"current_password", "new_password"}},
        {"POST", "/auth/change-email", true, {"new_email", "current_password"}},
        {"POST", "/auth/2fa/setup", true, {}},
        {"POST", "/auth/2fa/enable", true, {"code"}},
        {"POST", "/auth/2fa/disable", true, {"code"}},
        {"POST", "/auth/sessions/revoke-others", true, {}},
    };
    return list;
}

bool answeredWithoutServerError(const RawAnswer &answer) {
    return answer.connected && !answer.timedOut && answer.status() >= 200 && answer.status() < 500;
}

} // namespace

TEST_CASE(hostile_oversized_headers) {
    Accounts a;
    struct Row {
        const char *name;
        std::string request;
    };
    std::string manyHeaders = "GET /auth/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    for (int i = 0; i < 2000; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
    manyHeaders += "\r\n";
    const std::vector<Row> rows = {
        {"one header line of 64 KiB",
         "GET /auth/me HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\nConnection: close\r\n\r\n"},
        {"a bearer token of 64 KiB", rawRequest("GET", "/auth/me", "", std::string(64 * 1024, 'T'))},
        {"a target of 64 KiB", rawRequest("GET", "/auth/sessions/" + std::string(64 * 1024, 'x'), "")},
        {"2000 headers", manyHeaders},
        {"a device header of 8 KiB", "GET /auth/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " +
                                         a.token + "\r\nX-Device-Model: " + std::string(8000, 'm') + "\r\n\r\n"},
    };
    for (const auto &row : rows) {
        const RawAnswer answer = rawExchange(a.server.port(), row.request, 10000, true);
        if (!(answer.connected && !answer.timedOut && answer.status() < 500))
            fail(__FILE__, __LINE__, std::string(row.name) + ": answered " + std::to_string(answer.status()));
    }
    a.checkVictimUntouched();
}

TEST_CASE(hostile_oversized_bodies) {
    Accounts a;
    struct Row {
        const char *name;
        std::string request;
        int status;
    };
    const std::string big(2 * 1024 * 1024, 'a');
    const std::vector<Row> rows = {
        {"2 MiB body", rawRequest("PATCH", "/users/me", "{\"full_name\":\"" + big + "\"}", a.token), 413},
        {"Content-Length far beyond the body",
         "POST /auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n"
         "Content-Length: 99999999999\r\n\r\n{}",
         413},
        {"Content-Length beyond 64 bits",
         "POST /auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: "
         "999999999999999999999999999\r\n\r\n{}",
         0},
        {"negative Content-Length",
         "POST /auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: -5\r\n\r\n{}", 0},
        {"a name over its limit",
         rawRequest("PATCH", "/users/me", "{\"full_name\":\"" + std::string(5000, 'n') + "\"}", a.token), 422},
        {"a password over its limit",
         rawRequest("POST", "/auth/change-password",
                    "{\"current_password\":\"" + std::string(kPassword) + "\",\"new_password\":\"" +
                        std::string(60000, 'p') + "\"}",
                    a.token),
         422},
    };
    for (const auto &row : rows) {
        const auto started = std::chrono::steady_clock::now();
        const RawAnswer answer = rawExchange(a.server.port(), row.request, 10000, true);
        const auto took = std::chrono::steady_clock::now() - started;
        const bool ok = answer.connected && !answer.timedOut && answer.status() < 500 &&
                        (row.status == 0 ? answer.status() >= 400 : answer.status() == row.status) &&
                        took < std::chrono::seconds(8);
        if (!ok) fail(__FILE__, __LINE__, std::string(row.name) + ": answered " + std::to_string(answer.status()));
    }
    a.checkVictimUntouched();
}

TEST_CASE(hostile_slow_senders_do_not_starve_others) {
    Accounts a([](devserver::Config &c) { c.threads = devserver::Config{}.threads; });
    // More slow connections than a fixed pool of workers would have: each sends
    // its headers a byte at a time, well inside the read time-out per byte.
    constexpr int kSlow = 80;
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.emplace_back([&, port = a.server.port()] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                const std::string trickle = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 's');
                for (std::size_t k = 0; k < trickle.size() && !stop; ++k) {
                    ::send(fd, &trickle[k], 1, MSG_NOSIGNAL);
                    for (int w = 0; w < 10 && !stop; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            ::close(fd);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Meanwhile an ordinary client is served at once, several times over.
    for (int i = 0; i < 5; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const RawAnswer answer = rawExchange(a.server.port(), rawRequest("GET", "/auth/me", "", a.token), 3000, true);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        CHECK_EQ(answer.status(), 200);
        CHECK(took < std::chrono::milliseconds(1500));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    for (auto &t : slow) t.join();
    a.checkVictimUntouched();
}

// Slow senders past the number of connection threads: one byte a second each,
// as a client on a bad line or an attacker holding the pool would. An ordinary
// client must still be answered at once.
TEST_CASE(hostile_six_hundred_slow_senders_hold_up_no_one) {
    Accounts a([](devserver::Config &c) { c.threads = devserver::Config{}.threads; });
    constexpr int kSlow = 600;
    std::vector<int> fds;
    for (int i = 0; i < kSlow; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        REQUIRE(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(a.server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            continue;
        }
        fds.push_back(fd);
    }
    REQUIRE(fds.size() == static_cast<std::size_t>(kSlow));
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        const std::string trickle = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(600, 's');
        for (std::size_t k = 0; k < trickle.size() && !stop; ++k) {
            for (int fd : fds) ::send(fd, &trickle[k], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int w = 0; w < 20 && !stop; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto trickleStarted = std::chrono::steady_clock::now();
    // Every slow connection is accepted and has sent a few bytes by now.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const RawAnswer answer = rawExchange(a.server.port(), rawRequest("GET", "/auth/me", "", a.token), 10000, true);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::cerr << "  /auth/me beside " << kSlow << " slow senders: status " << answer.status() << " after "
                  << took.count() << " ms\n";
        CHECK_EQ(answer.status(), 200);
        CHECK(took < std::chrono::seconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // A head gets ten seconds: past them each slow connection is answered and closed
    // rather than kept open for as long as its sender likes.
    std::this_thread::sleep_until(trickleStarted + std::chrono::seconds(12));
    int unanswered = 0;
    std::string example;
    for (int fd : fds) {
        std::string bytes;
        char buffer[4096];
        pollfd entry{fd, POLLIN, 0};
        while (::poll(&entry, 1, 2000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        if (bytes.rfind("HTTP/1.1 400", 0) != 0) {
            ++unanswered;
            example = bytes.substr(0, 40);
        }
    }
    if (unanswered != 0)
        fail(__FILE__, __LINE__,
             std::to_string(unanswered) + " slow connections not answered 400, one with: " + example);
    stop = true;
    trickler.join();
    for (int fd : fds) ::close(fd);
    a.checkVictimUntouched();
}

// Up to 100 header fields are read; one more is refused as too large before the
// rest is read, whatever the size of each.
TEST_CASE(hostile_header_count_limit) {
    Accounts a;
    struct Row {
        int headers;
        int status;
    };
    const std::vector<Row> rows = {{3, 200}, {99, 200}, {100, 200}, {101, 431}, {2000, 431}};
    for (const auto &row : rows) {
        // Host, Connection and Authorization count as well.
        std::string request =
            "GET /auth/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " + a.token + "\r\n";
        const int fillers = row.headers - 3;
        for (int i = 0; i < fillers; ++i) request += "X-Filler-" + std::to_string(i) + ": h\r\n";
        request += "\r\n";
        const RawAnswer answer = rawExchange(a.server.port(), request, 10000, true);
        if (answer.status() != row.status)
            fail(__FILE__, __LINE__,
                 std::to_string(row.headers) + " headers: answered " + std::to_string(answer.status()));
        if (row.status == 431) CHECK(answer.bytes.find("\"detail\"") != std::string::npos);
    }
    // The limit holds on a kept-alive connection too: the first request is served, the second refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    REQUIRE(fd >= 0);
    const timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(a.server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    REQUIRE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    // Reads until `marker` has come or the server stops sending.
    auto readUntil = [fd](const std::string &marker) {
        std::string bytes;
        char buffer[4096];
        while (bytes.find(marker) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    };
    const std::string first = "GET /auth/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token + "\r\n\r\n";
    ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    const std::string firstAnswer = readUntil("}");
    CHECK(firstAnswer.rfind("HTTP/1.1 200", 0) == 0);
    std::string second = "GET /auth/me HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 150; ++i) second += "X-Filler-" + std::to_string(i) + ": h\r\n";
    second += "\r\n";
    ::send(fd, second.data(), second.size(), MSG_NOSIGNAL);
    const std::string secondAnswer = readUntil("}");
    if (secondAnswer.rfind("HTTP/1.1 431", 0) != 0)
        fail(__FILE__, __LINE__, "kept-alive connection, 152 headers: answered " + secondAnswer.substr(0, 20));
    ::close(fd);
    a.checkVictimUntouched();
}

// Heads the server refuses on what came so far are answered at once, not after
// waiting for a blank line or a time-out.
TEST_CASE(hostile_refused_heads_answered_at_once) {
    Accounts a;
    struct Row {
        const char *name;
        std::string bytes;
        int status;
    };
    const std::vector<Row> rows = {
        {"request line ended by LF alone", "GET / HTTP/1.1\nHost: x\n\n", 400},
        {"NUL in the request line", std::string("GET /\0 HTTP/1.1\r\n", 18), 400},
        {"request line of 64 KiB, no end", "GET /" + std::string(64 * 1024, 'x'), 414},
        {"header line of 64 KiB, no end", "GET / HTTP/1.1\r\nX-Big: " + std::string(64 * 1024, 'b'), 400},
    };
    for (const auto &row : rows) {
        const auto started = std::chrono::steady_clock::now();
        const RawAnswer answer = rawExchange(a.server.port(), row.bytes, 10000, true);
        const auto took = std::chrono::steady_clock::now() - started;
        if (answer.status() != row.status || took > std::chrono::seconds(3))
            fail(__FILE__, __LINE__,
                 std::string(row.name) + ": answered " + std::to_string(answer.status()) + " after " +
                     std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms");
    }
    a.checkVictimUntouched();
}

TEST_CASE(hostile_malformed_json_everywhere) {
    Accounts a;
    const std::vector<std::string> bodies = {
        "{",
        "}",
        "[]",
        "[1,2]",
        "null",
        "true",
        "42",
        "\"text\"",
        "{\"a\":}",
        "{'email':'x'}",
        "{\"email\":\"a\" \"b\"}",
        "{\"email\":\"a\",}",
        "{\"email\": NaN}",
        "{\"email\": 1e99999}",
        "{\"email\": -0}",
        "/* c */ {}",
        "\xEF\xBB\xBF{}",
        "{\"email\":\"\xff\xfe\"}",
        "{\"email\":\"\\ud800\"}",
        std::string("{\"email\":\"a\0b\"}", 16),
        "{\"email\":\"a@b.hu\"} trailing",
        std::string(60000, '['),
        std::string(30000, '{'),
        "{\"email\":{\"$ne\":null},\"password\":{\"$gt\":\"\"}}",
        "{\"email\":[\"victim@example.com\"],\"password\":[]}",
        "{\"code\":123456,\"full_name\":7,\"new_email\":false,\"current_password\":{}}",
    };
    for (const auto &endpoint : endpoints()) {
        for (const auto &body : bodies) {
            const RawAnswer answer = rawExchange(
                a.server.port(),
                rawRequest(endpoint.method, endpoint.path, body, endpoint.authenticated ? a.token : ""), 10000, true);
            // Endpoints without fields may ignore the body; the others must refuse it.
            const bool accepted = answer.status() == 200 || answer.status() == 201;
            if (!answeredWithoutServerError(answer) || (accepted && !endpoint.fields.empty()))
                fail(__FILE__, __LINE__,
                     std::string(endpoint.path) + " with " + body.substr(0, 40) + ": answered " +
                         std::to_string(answer.status()));
        }
    }
    // A repeated key is read once: it does not sign anyone in with the other's password.
    const std::string twice = std::string("{\"email\":\"victim@example.com\",\"email\":\"attacker@example.com\",") +
                              "\"password\":\"" + kPassword + "x\"}";
    CHECK_EQ(rawExchange(a.server.port(), rawRequest("POST", "/auth/login", twice), 10000, true).status(), 401);
    a.checkVictimUntouched();
}

TEST_CASE(hostile_sql_and_nul_in_every_field) {
    Accounts a;
    const std::vector<std::string> values = {
        "'; DROP TABLE users; --",
        "victim@example.com' OR '1'='1",
        "\" OR 1=1 --",
        "a@b.hu'); UPDATE users SET full_name='pwned' WHERE email='victim@example.com'; --",
        std::string("victim@example.com\0attacker", 27),
        std::string("hostile-password-1\0", 19),
        "%00",
        "\\",
        "\\x00",
        "1; DELETE FROM sessions",
    };
    for (const auto &endpoint : endpoints()) {
        for (const char *field : endpoint.fields) {
            for (const auto &value : values) {
                json body = json::object();
                for (const char *other : endpoint.fields) body[other] = "ordinary@example.com";
                body[field] = value;
                const RawAnswer answer = rawExchange(
                    a.server.port(),
                    rawRequest(endpoint.method, endpoint.path, body.dump(), endpoint.authenticated ? a.token : ""),
                    10000, true);
                if (!answeredWithoutServerError(answer))
                    fail(__FILE__, __LINE__,
                         std::string(endpoint.path) + " " + field + ": answered " + std::to_string(answer.status()));
            }
        }
    }
    // A name with a NUL is kept whole or refused, never cut short at the NUL.
    const auto renamed =
        a.server.call("PATCH", "/users/me", json{{"full_name", std::string("Tamás\0 Admin", 13)}}, a.token);
    if (renamed.status == 200)
        CHECK_EQ(renamed.body["full_name"].get<std::string>(), std::string("Tamás\0 Admin", 13));
    else
        CHECK_EQ(renamed.status, 422);
    a.checkVictimUntouched();
}

TEST_CASE(hostile_session_id_tricks) {
    Accounts a;
    // The victim's own session id, as the attacker cannot list it but might learn it.
    const std::string rows = a.victimRows;
    const auto sessionsLine = rows.find("--\n") + 3;
    const std::string victimSession = rows.substr(sessionsLine, rows.find('|', sessionsLine) - sessionsLine);
    REQUIRE(!victimSession.empty());
    const std::vector<std::string> ids = {
        victimSession,
        "..%2F..%2Fusers%2Fme",
        "../" + victimSession,
        "%2e%2e%2f" + victimSession,
        victimSession + "%00",
        victimSession + "/../x",
        "%27%20OR%20%271%27%3D%271",
        "*",
        "%",
        std::string(5000, 'a'),
        "revoke-others",
    };
    for (const auto &id : ids) {
        const RawAnswer answer =
            rawExchange(a.server.port(), rawRequest("DELETE", "/auth/sessions/" + id, "", a.token), 10000, true);
        if (!answeredWithoutServerError(answer) || answer.status() == 200)
            fail(__FILE__, __LINE__,
                 "DELETE /auth/sessions/" + id.substr(0, 40) + ": answered " + std::to_string(answer.status()));
    }
    // A raw NUL byte in the request line.
    const RawAnswer nul = rawExchange(
        a.server.port(), rawRequest("DELETE", std::string("/auth/sessions/a\0b", 18), "", a.token), 10000, true);
    CHECK(answeredWithoutServerError(nul));
    a.checkVictimUntouched();
}

// The raw client of these cases (and of the fuzz target, where libFuzzer's
// -timeout alarm arrives every few seconds, without SA_RESTART) must not take
// an interrupted call for a server that did not answer or refused.
TEST_CASE(raw_exchange_resumes_after_signals) {
    ServerFixture server;
    struct sigaction alarm {
    }, previous{};
    alarm.sa_handler = [](int) {};
    sigemptyset(&alarm.sa_mask);
    alarm.sa_flags = 0;
    REQUIRE(sigaction(SIGALRM, &alarm, &previous) == 0);
    const itimerval often{{0, 300}, {0, 300}};
    const itimerval off{};
    REQUIRE(setitimer(ITIMER_REAL, &often, nullptr) == 0);
    int answered = 0;
    std::string last;
    const int exchanges = 60;
    for (int i = 0; i < exchanges; ++i) {
        const RawAnswer answer = rawExchange(server.port(), rawRequest("GET", "/", ""), 10000, i % 2 == 0);
        if (answer.status() == 200 && !answer.timedOut)
            ++answered;
        else
            last = "connected " + std::to_string(answer.connected) + ", error " + std::to_string(answer.error);
    }
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    if (answered != exchanges) fail(__FILE__, __LINE__, "unanswered exchanges, the last: " + last);
    CHECK_EQ(answered, exchanges);
}
