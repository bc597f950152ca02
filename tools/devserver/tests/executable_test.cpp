// The built executable: its settings, its console outbox, restart, and the
// loopback-only outbox seen from another address of this machine.

#include "test_support.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <openssl/hmac.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

// Path of the program that Process runs. The cases that start it first require that it is not
// empty.
extern std::string g_serverBinary;

using testing::json;

namespace {

const std::string kPassword = "jelszo123";

// The server process with its stdout read line by line.
class Process {
public:
    explicit Process(std::vector<std::string> args) {
        int out[2];
        REQUIRE(pipe(out) == 0);
        pid_ = fork();
        REQUIRE(pid_ >= 0);
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(g_serverBinary.c_str()));
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(g_serverBinary.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~Process() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }

    std::string readLine() {
        char buffer[4096];
        if (!fgets(buffer, sizeof buffer, out_)) return {};
        std::string line = buffer;
        output_ += line;
        return line;
    }
    // Reads until a line contains text, or the output ends.
    bool waitFor(const std::string &text) {
        while (true) {
            std::string line = readLine();
            if (line.empty()) return false;
            if (line.find(text) != std::string::npos) return true;
        }
    }
    int terminate() {
        kill(pid_, SIGTERM);
        return wait();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string &output() const { return output_; }

private:
    pid_t pid_ = -1;
    FILE *out_ = nullptr;
    bool waited_ = false;
    std::string output_;
};

int portFrom(const std::string &line) {
    auto at = line.find("127.0.0.1:");
    if (at == std::string::npos) return 0;
    return std::atoi(line.c_str() + at + 10);
}

struct Running {
    std::unique_ptr<Process> process;
    int port = 0;
};

Running startServer(std::vector<std::string> args) {
    Running r;
    r.process = std::make_unique<Process>(args);
    std::string line = r.process->readLine();
    r.port = portFrom(line);
    if (r.port == 0) testing::fail(__FILE__, __LINE__, "no listening line: " + line);
    REQUIRE(r.port > 0);
    return r;
}

testing::Answer call(int port, const std::string &method, const std::string &path, const json &body = nullptr,
                     const std::string &token = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return testing::request("127.0.0.1", port, method, path, body.is_null() ? "" : body.dump(), headers);
}

std::string registerConfirmSignIn(int port, const std::string &email) {
    REQUIRE(call(port, "POST", "/auth/register", {{"email", email}, {"full_name", "Bin Ár"}, {"password", kPassword}})
                .status == 201);
    auto outbox = call(port, "GET", "/dev/outbox");
    REQUIRE(outbox.status == 200 && outbox.body.is_array() && !outbox.body.empty());
    const std::string link = outbox.body.back().value("link", "");
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
    REQUIRE(link.rfind(prefix, 0) == 0);
    REQUIRE(testing::request("127.0.0.1", port, "GET", link.substr(prefix.size())).status == 200);
    auto login = call(port, "POST", "/auth/login", {{"email", email}, {"password", kPassword}});
    REQUIRE(login.status == 200);
    return login.body.value("access_token", "");
}

} // namespace

TEST_CASE(executable_settings_console_and_restart) {
    REQUIRE(!g_serverBinary.empty());
    testing::TempDir dir;
    const std::string db = dir.path() + "/nested/dev.sqlite3";
    std::string token;
    {
        Running server = startServer({"--port", "0", "--db", db, "--token-ttl", "120"});
        CHECK_EQ(call(server.port, "GET", "/").status, 200);
        token = registerConfirmSignIn(server.port, "bin@example.hu");
        auto first = token.find('.');
        json claims = json::parse(testing::base64UrlDecode(token.substr(first + 1, token.rfind('.') - first - 1)));
        CHECK_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), std::int64_t(120));
        // The confirmation e-mail was printed on the console.
        CHECK(server.process->waitFor("/auth/verify-email?token="));
        CHECK_EQ(server.process->terminate(), 0);
    }
    // The database and its folder were created for this user only.
    struct stat info {};
    REQUIRE(stat(db.c_str(), &info) == 0);
    CHECK_EQ(info.st_mode & 077, 0u);
    {
        Running server = startServer({"--db=" + db, "--port=0", "--token-ttl=120"});
        auto me = call(server.port, "GET", "/auth/me", nullptr, token);
        CHECK_EQ(me.status, 200);
        CHECK_EQ(me.body.value("email", ""), std::string("bin@example.hu"));
        CHECK_EQ(server.process->terminate(), 0);
    }
}

TEST_CASE(executable_signing_key_file_signs_tokens) {
    REQUIRE(!g_serverBinary.empty());
    testing::TempDir dir;
    const std::string key = "0123456789abcdef0123456789abcdef-dev-key";
    { std::ofstream(dir.path() + "/key") << key << "\n"; }
    Running server =
        startServer({"--port", "0", "--db", dir.path() + "/dev.sqlite3", "--signing-key-file", dir.path() + "/key"});
    const std::string token = registerConfirmSignIn(server.port, "kulcs@example.hu");
    // Checked here with our own HMAC: the token is HS256 over header.payload with that key.
    const std::string signedPart = token.substr(0, token.rfind('.'));
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char *>(signedPart.data()), signedPart.size(), mac, &length);
    CHECK_EQ(testing::base64UrlDecode(token.substr(token.rfind('.') + 1)),
             std::string(reinterpret_cast<char *>(mac), length));
    CHECK_EQ(server.process->terminate(), 0);
}

TEST_CASE(executable_rejects_bad_settings) {
    REQUIRE(!g_serverBinary.empty());
    testing::TempDir dir;
    { std::ofstream(dir.path() + "/short") << "too short"; }
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"},
        {"--port", "abc"},
        {"--token-ttl", "0"},
        {"--token-ttl"},
        {"--signing-key-file", dir.path() + "/short"},
        {"--signing-key-file", dir.path() + "/missing"},
        {"--unknown"},
    };
    for (const auto &args : cases) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--db", dir.path() + "/x.sqlite3"});
        Process p(full);
        const int code = p.wait();
        std::string joined;
        for (auto &a : args) joined += a + " ";
        if (code != 2) testing::fail(__FILE__, __LINE__, joined + "exited with " + std::to_string(code));
    }
    Process help({"--help"});
    CHECK(help.waitFor("--signing-key-file"));
    CHECK_EQ(help.wait(), 0);
}

TEST_CASE(executable_port_in_use_fails) {
    REQUIRE(!g_serverBinary.empty());
    testing::TempDir dir;
    Running first = startServer({"--port", "0", "--db", dir.path() + "/a.sqlite3"});
    Process second({"--port", std::to_string(first.port), "--db", dir.path() + "/b.sqlite3"});
    CHECK_EQ(second.wait(), 1);
    CHECK_EQ(first.process->terminate(), 0);
}

TEST_CASE(outbox_only_for_loopback_peers) {
    // Needs an address of this machine that is not loopback; without one there is nothing to try.
    std::string address;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs *i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr, text, sizeof text);
            if (!devserver::isLoopbackAddress(text)) {
                address = text;
                break;
            }
        }
        freeifaddrs(list);
    }
    if (address.empty()) {
        std::cout << "SKIP outbox_only_for_loopback_peers: no non-loopback address" << std::endl;
        return;
    }
    testing::ServerFixture f([&](devserver::Config &c) { c.host = address; });
    auto root = testing::request(address, f.port(), "GET", "/");
    REQUIRE(root.status == 200);
    auto outbox = testing::request(address, f.port(), "GET", "/dev/outbox");
    CHECK_EQ(outbox.status, 403);
    CHECK_EQ(outbox.body.value("detail", ""), std::string("Ez a végpont csak a helyi gépről érhető el."));
}
