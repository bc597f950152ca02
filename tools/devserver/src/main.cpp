// veltrincrm-devserver: the development backend of the VeltrinCRM client.

#include "server.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char *kUsage = R"(Usage: veltrincrm-devserver [options]

  --port N                 port to listen on (default 7015; 0 picks a free one)
  --host ADDRESS           address to bind (default 127.0.0.1)
  --db PATH                SQLite database (default $XDG_DATA_HOME/veltrincrm-devserver/dev.sqlite3)
  --token-ttl SECONDS      lifetime of access tokens (default 604800, seven days)
  --signing-key-file PATH  file whose contents (at least 32 bytes) sign the tokens;
                           without it a random key is generated once and kept in the database
  --help                   show this text
)";

// Exits with status 2 for a wrong command line, while failures of the server itself end main with
// 1.
[[noreturn]] void usageError(const std::string &message) {
    std::cerr << "veltrincrm-devserver: " << message << "\n\n" << kUsage;
    std::exit(2);
}

// Accepts the value only if all of it is a number within min and max, both included. "80x" fails
// because end stops at the x, and an empty value needs its own test because end then already
// points at the terminator.
long long parseNumber(const std::string &option, const std::string &value, long long min, long long max) {
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like an error.
    errno = 0;
    long long n = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || n < min || n > max)
        usageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
}

// Drops line ends at the end of the file, as editors add them, before measuring: 32 characters and
// a newline count as 32 bytes and pass, 31 and a newline do not.
std::string readKeyFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) usageError("cannot read the signing key file " + path);
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    if (key.size() < 32) usageError("the signing key file must hold at least 32 bytes");
    return key;
}

} // namespace

int main(int argc, char **argv) {
    devserver::Config config;
    config.console = &std::cout;
    std::string dbPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits "--port=8080" into option and value. Only the first equals sign counts, so
        // "--db=a=b" gives the path "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Yields the inline value, or else takes the following argument by advancing the loop's
        // own i, so that argument is not read as an option. It must be called at most once per
        // option.
        auto next = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--port") {
            config.port = static_cast<int>(parseNumber(arg, next(), 0, 65535));
        } else if (arg == "--host") {
            config.host = next();
        } else if (arg == "--db") {
            dbPath = next();
        } else if (arg == "--token-ttl") {
            // The upper bound is ten years of 365 days, 315360000 seconds.
            config.tokenTtlSeconds = parseNumber(arg, next(), 1, 10LL * 365 * 24 * 3600);
        } else if (arg == "--signing-key-file") {
            config.signingKey = readKeyFile(next());
        } else {
            usageError("unknown option " + arg);
        }
    }
    config.dbPath = dbPath.empty() ? devserver::defaultDatabasePath() : dbPath;

    // The database holds password hashes and the signing key: keep it to this user.
    umask(077);
    std::error_code ec;
    auto parent = std::filesystem::path(config.dbPath).parent_path();
    // A bare file name has no parent and needs no directory. The error_code form keeps a failure
    // from throwing here, outside the try block.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    // Stop cleanly on Ctrl-C or SIGTERM; a client that hangs up must not kill the process.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, because new threads inherit the mask. Otherwise a signal
    // could reach a thread that does not expect it and end the process at once instead of waking
    // sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        devserver::DevServer server(config);
        // Binding comes before the address is printed, since with port 0 the system picks the port
        // only now.
        server.bind();
        std::cout << "veltrincrm-devserver listening on " << server.baseUrl() << " (database " << config.dbPath << ")"
                  << std::endl;
        // Waits for a blocked signal in an ordinary thread, where calling server.stop() is
        // allowed; a signal handler could not do such work. stop() makes listen() below return.
        std::thread stopper([&server, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        const bool served = server.listen();
        // Wake the stopper when serving ended by itself, so it is joined before the server goes.
        kill(getpid(), SIGTERM);
        stopper.join();
        if (!served) {
            std::cerr << "veltrincrm-devserver: the server stopped unexpectedly\n";
            return 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "veltrincrm-devserver: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
