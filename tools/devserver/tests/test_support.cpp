/*
 * Carries the test cases' traffic to the server, over httplib or a plain loopback socket, and owns
 * the server they talk to. The fixture's helpers build on one another: sign-up posts a
 * registration, finds the mailed link in the outbox and opens it, and these requests go through
 * httplib. The raw socket path shares nothing with that except the port, so it can send bytes a
 * proper client would not. At the end come decoders and a one-time code generator that work on
 * strings alone.
 */
#include "test_support.h"

#include <openssl/hmac.h>

#include <arpa/inet.h>
#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace testing {

TempDir::TempDir() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string and
    // is copied to path_ only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "devserver-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test run.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A body or content type given with GET is ignored, and a method outside the four throws instead
// of returning an Answer.
Answer request(const std::string &host, int port, const std::string &method, const std::string &path,
               const std::string &body, const httplib::Headers &headers, const std::string &contentType) {
    httplib::Client client(host, port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    auto send = [&]() -> httplib::Result {
        if (method == "GET") return client.Get(path, headers);
        if (method == "POST") return client.Post(path, headers, body, contentType);
        if (method == "PATCH") return client.Patch(path, headers, body, contentType);
        if (method == "DELETE") return client.Delete(path, headers, body, contentType);
        throw std::runtime_error("unsupported method " + method);
    };
    httplib::Result result = send();
    Answer answer;
    // Without a response the Answer keeps its defaults: status 0 and a null body, which differs
    // from the discarded body of a non-JSON answer.
    if (!result) return answer;
    answer.status = result->status;
    answer.raw = result->body;
    answer.headers = result->headers;
    // The false turns off parse exceptions, so an HTML or empty body still yields an Answer with
    // its status and raw text.
    answer.body = json::parse(result->body, nullptr, false);
    return answer;
}

// Expects a one-character minor version, a space at index 8 and three digits at 9 to 11. The size
// test comes before the indexing, so a truncated answer gives 0.
int RawAnswer::status() const {
    // "HTTP/1.1 200 OK"
    if (bytes.rfind("HTTP/1.", 0) != 0 || bytes.size() < 12 || bytes[8] != ' ') return 0;
    int value = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return 0;
        value = value * 10 + (bytes[i] - '0');
    }
    return value;
}

namespace {

// Header names are matched in lower case and only after a line break, so the same text inside
// another header's value doesn't count. Without Content-Length the answer counts as whole once its
// headers are in.
bool wholeAnswer(const std::string &bytes) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string head = bytes.substr(0, end);
    for (auto &c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return true;
    // 17 is the length of the searched text, line break included; strtoull skips the blank after
    // the colon and stops at the line's end.
    const std::size_t length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
    // The 4 covers the blank line's bytes: with end at 60 and a length of 5, 69 bytes are needed.
    return bytes.size() >= end + 4 + length;
}

} // namespace

namespace {

// Waits on the connection, resuming after a signal: a signal handler (libFuzzer's
// -timeout alarm, every few seconds) interrupts poll(), and that is not the
// server's doing.
int waitFor(int fd, short events, const std::function<int()> &left) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out again on each retry, so repeated signals cannot stretch the
        // wait. The result is poll's own: 0 for time-out, negative for an error.
        const int ready = ::poll(&p, 1, left());
        if (ready < 0 && errno == EINTR) continue;
        return ready;
    }
}

} // namespace

RawAnswer rawExchange(int port, const std::string &bytes, int timeoutMs, bool firstAnswer) {
    RawAnswer answer;
    // One deadline is shared by the waits for connecting, writing and reading; the steady clock
    // keeps it unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::function<int()> left = [&] {
        // Clamped at 0 because poll takes a negative timeout as waiting without limit.
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        answer.error = errno;
        return answer;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // An interrupted connect goes on in the background; it is done once the
        // socket is writable, and SO_ERROR tells how it ended.
        int error = errno;
        if (error == EINTR) {
            socklen_t length = sizeof error;
            // On success getsockopt overwrites error, with 0 if the connection was made; otherwise
            // the attempt is reported as timed out.
            if (waitFor(fd, POLLOUT, left) <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = ETIMEDOUT;
        }
        if (error != 0) {
            answer.error = error;
            ::close(fd);
            return answer;
        }
    }
    answer.connected = true;
    // The server may answer (and close) before it has read everything: stop writing then.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (waitFor(fd, POLLOUT, left) <= 0) break;
        // send may take just part of the bytes, hence the running offset. MSG_NOSIGNAL turns a
        // write to a closed connection into an EPIPE error instead of a signal.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Reading still follows a failed write, since an early answer may already be waiting;
            // the errno stays unless a read error replaces it.
            if (n < 0) answer.error = errno;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    char buffer[16384];
    for (;;) {
        // poll reports waiting data even with a timeout of 0, so without this check a server that
        // keeps trickling bytes could hold the loop past the deadline.
        if (left() == 0) {
            answer.timedOut = true;
            break;
        }
        const int ready = waitFor(fd, POLLIN, left);
        if (ready == 0) {
            answer.timedOut = true;
            break;
        }
        if (ready < 0) {
            answer.error = errno;
            break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) answer.error = errno;
            break;
        }
        answer.bytes.append(buffer, static_cast<std::size_t>(n));
        if (firstAnswer && wholeAnswer(answer.bytes)) break;
    }
    ::close(fd);
    return answer;
}

// An empty token or content type leaves its header out. "Connection: close" asks the server to end
// the connection, which is what rawExchange waits for by default.
std::string rawRequest(const std::string &method, const std::string &target, const std::string &body,
                       const std::string &token, const std::string &contentType) {
    std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty()) out += "Authorization: Bearer " + token + "\r\n";
    if (!contentType.empty()) out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return out + body;
}

// dir_ is declared before dbPath_ and server_, so the folder exists when the path is built and is
// removed after the server is destroyed. The clock counts microseconds.
ServerFixture::ServerFixture(std::function<void(devserver::Config &)> adjust)
    : dbPath_(dir_.path() + "/dev.sqlite3"), clock_(1'800'000'010LL * 1'000'000), adjust_(std::move(adjust)) {
    startServer();
}

ServerFixture::~ServerFixture() {
    // server_ is null if a restart failed while building the new server.
    if (server_) server_->stop();
}

void ServerFixture::startServer() {
    devserver::Config config;
    config.port = 0;
    config.dbPath = dbPath_;
    config.passwordIterations = 2000; // the cost is checked elsewhere; keep the cases quick
    config.threads = 8;
    config.clock = [this] { return clock_.load(); };
    config.console = &console_;
    // Runs after the defaults so a test can override them, and runs again on every restart.
    if (adjust_) adjust_(config);
    server_ = std::make_unique<devserver::DevServer>(config);
    server_->start();
}

void ServerFixture::restart() {
    server_->stop();
    // The old server is destroyed before the new one opens the same database. Clock and console
    // text carry over, but the port may change, so read port() again.
    server_.reset();
    startServer();
}

Answer ServerFixture::call(const std::string &method, const std::string &path, const std::optional<json> &body,
                           const std::string &token, httplib::Headers headers) {
    // Headers is a multimap: a token is added beside an Authorization header the caller passed,
    // not in place of it.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return request("127.0.0.1", port(), method, path, body ? body->dump() : std::string(), headers);
}

void ServerFixture::createAccount(const std::string &email, const std::string &password, const std::string &name) {
    auto reg = post("/auth/register", {{"email", email},
                                       {"full_name", name},
                                       {"password", password},
                                       {"device_data", json::object()},
                                       {"ip_address", "0.0.0.0"}});
    REQUIRE(reg.status == 201);
    const std::string link = lastLinkTo(email);
    REQUIRE(link.find("/auth/verify-email?token=") != std::string::npos);
    REQUIRE(openLink(link).status == 200);
}

std::string ServerFixture::signIn(const std::string &email, const std::string &password, json extra,
                                  httplib::Headers headers) {
    json body = {{"email", email}, {"password", password}};
    // Entries in extra replace the defaults of the same name, so a case can also override email or
    // password.
    for (auto &[k, v] : extra.items()) body[k] = v;
    auto answer = call("POST", "/auth/login", body, {}, std::move(headers));
    // REQUIRE prints just its condition, so the server's reply is shown first.
    if (answer.status != 200) std::cerr << "sign-in answered " << answer.status << " " << answer.raw << "\n";
    REQUIRE(answer.status == 200);
    REQUIRE(answer.body.is_object() && answer.body.contains("access_token") && answer.body["access_token"].is_string());
    return answer.body["access_token"].get<std::string>();
}

json ServerFixture::outbox() {
    auto answer = get("/dev/outbox");
    REQUIRE(answer.status == 200 && answer.body.is_array());
    return answer.body;
}

std::string ServerFixture::lastLinkTo(const std::string &address) {
    std::string link;
    // There is no early exit, so the last match in outbox order wins; if that mail has no link,
    // the result is empty even when an earlier one had one.
    for (const auto &mail : outbox())
        if (mail.value("to", "") == address) link = mail.value("link", "");
    return link;
}

Answer ServerFixture::openLink(const std::string &link) {
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port());
    // A link to another host or port ends the case; what remains after the prefix is the path with
    // its query.
    REQUIRE(link.rfind(prefix, 0) == 0);
    return request("127.0.0.1", port(), "GET", link.substr(prefix.size()));
}

namespace {

// Takes upper case without padding; other characters throw. Each character adds 5 bits, and
// leftover bits are dropped: "MY" gives 12 and 24, so 408, and 408 >> 2 is 102, "f".
std::string base32Decode(const std::string &text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        auto pos = alphabet.find(c);
        if (pos == std::string::npos) throw std::runtime_error("bad base32");
        buffer = (buffer << 5) | static_cast<unsigned>(pos);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

} // namespace

// step is the counter itself, not a time in seconds; the caller does the division.
std::string totpAt(const std::string &base32Secret, std::int64_t step) {
    const std::string key = base32Decode(base32Secret);
    unsigned char message[8];
    // Filled from the last byte backwards, because the counter is hashed in big-endian order.
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(step & 0xff);
        step >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message, 8, mac, &length);
    // The offset is 0 to 15, so the four bytes read end at index 18 at most, within SHA-1's 20.
    const int offset = mac[length - 1] & 0x0f;
    const unsigned value =
        ((mac[offset] & 0x7fu) << 24) | (mac[offset + 1] << 16) | (mac[offset + 2] << 8) | mac[offset + 3];
    char digits[8];
    // Zero padding keeps six digits: a value of 5000042 becomes "000042".
    std::snprintf(digits, sizeof digits, "%06u", value % 1000000u);
    return digits;
}

// Works like base32Decode with 6 bits per character, and "=" throws too. "TQ" gives 19 and 16, so
// 1232, and 1232 >> 4 is 77, "M".
std::string base64UrlDecode(const std::string &text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        auto pos = alphabet.find(c);
        if (pos == std::string::npos) throw std::runtime_error("bad base64url");
        buffer = (buffer << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

} // namespace testing
