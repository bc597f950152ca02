// Bounded load test of a running veltrincrm-devserver on loopback.
//
// Registers a few accounts, confirms them from the outbox, then starts many
// client threads at once: each signs in (one new session) and sends a fixed
// number of authenticated requests over its own connection. Afterwards every
// account's session list must hold exactly the sessions that were opened.
// Exit code 0 only when every request was answered as expected and no session
// is missing; everything is bounded by --clients, --requests and --time-limit.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "../src/crypto.h"

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// With the defaults, 200 clients send 25 requests each, so 5000 authenticated requests are
// expected, and 20 clients share each of the 10 accounts. timeLimit is in seconds and also serves
// as the read timeout of the client threads.
struct Options {
    int port = 7015;
    int clients = 200;
    int requests = 25;
    int accounts = 10;
    int timeLimit = 120;
};

const std::string kPassword = "terheles-jelszo-1";

// Ends the whole process with code 1, the same code a failed result gives, even when called from a
// client thread. Because it does not return, callers can use the checked value right after the
// test.
[[noreturn]] void die(const std::string &message) {
    std::cerr << "loadtest: " << message << "\n";
    std::exit(1);
}

std::string linkPath(const std::string &link, int port) {
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
    if (link.rfind(prefix, 0) != 0) die("unexpected link " + link);
    return link.substr(prefix.size());
}

// Reads the sid claim from the middle part of the token without checking the signature; the test
// only needs the id to look it up in the session list later.
std::string sessionIdOf(const std::string &token) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    if (first == std::string::npos || second == std::string::npos) die("token is not a JWT");
    // The length leaves out both dots: in "aa.bbbb.cc" they stand at 2 and 7, so 7 - 2 - 1 = 4
    // characters are taken from position 3.
    const auto payload =
        devserver::crypto::base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!payload) die("token payload is not base64url");
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an object
    // and so ends in the die below.
    json claims = json::parse(*payload, nullptr, false);
    // On a non-const object, operator[] adds a missing key as null, so a token without sid fails
    // the is_string test and does not throw.
    if (!claims.is_object() || !claims["sid"].is_string()) die("token carries no session id");
    return claims["sid"].get<std::string>();
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    // Arguments are read as name and value pairs. atoi turns text that is not a number into 0,
    // which the range check below rejects for clients, requests and accounts.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int v = std::atoi(argv[i + 1]);
        if (a == "--port")
            o.port = v;
        else if (a == "--clients")
            o.clients = v;
        else if (a == "--requests")
            o.requests = v;
        else if (a == "--accounts")
            o.accounts = v;
        else if (a == "--time-limit")
            o.timeLimit = v;
        else
            die("unknown option " + a);
    }
    // The lower bound on accounts also protects the modulo that assigns clients to accounts. The
    // upper bounds cap the latency buffer at 5000 * 10000 = 50 million entries.
    if (o.clients < 1 || o.requests < 1 || o.accounts < 1 || o.clients > 5000 || o.requests > 10000)
        die("out-of-range option");

    httplib::Client setup("127.0.0.1", o.port);
    setup.set_read_timeout(60);
    // The clock value makes the addresses differ from run to run, so a database that still holds
    // earlier test accounts does not answer 409.
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    std::vector<std::string> emails;
    for (int a = 0; a < o.accounts; ++a) {
        const std::string email = "terheles" + std::to_string(a) + "-" + run + "@example.hu";
        json body = {{"email", email}, {"full_name", "Terhelés " + std::to_string(a)}, {"password", kPassword}};
        auto res = setup.Post("/auth/register", body.dump(), "application/json");
        if (!res || res->status != 201) die("registration failed for " + email);
        emails.push_back(email);
    }
    auto outbox = setup.Get("/dev/outbox");
    if (!outbox || outbox->status != 200) die("outbox unreadable");
    // The outbox can hold mail from earlier runs, so only addresses of this run are followed.
    // Erasing an address after its confirmation means a second mail to it is skipped, and whatever
    // is left at the end had no mail at all. Without confirmation the sign-ins would get 403.
    std::set<std::string> pending(emails.begin(), emails.end());
    for (const auto &mail : json::parse(outbox->body)) {
        const std::string to = mail.value("to", "");
        if (!pending.count(to)) continue;
        auto res = setup.Get(linkPath(mail.value("link", ""), o.port));
        if (!res || res->status != 200) die("confirmation failed for " + to);
        pending.erase(to);
    }
    if (!pending.empty()) die("some confirmation e-mails are missing");

    // Atomic because the client threads count without taking the mutex. failed and transportErrors
    // include sign-ins as well as authenticated requests, while ok counts authenticated requests
    // only.
    std::atomic<long> ok{0}, failed{0}, transportErrors{0}, signInsOk{0}, skipped{0};
    // Session ids (the token's sid claim) of every sign-in that was answered 200, per account.
    std::vector<std::set<std::string>> opened(static_cast<std::size_t>(o.accounts));
    // Holds one working token per account for reading the session list at the end; an empty string
    // means no sign-in succeeded for that account.
    std::vector<std::string> firstToken(static_cast<std::size_t>(o.accounts));
    // Guards opened, firstToken and both latency vectors while the client threads run. After the
    // joins, main reads them without it.
    std::mutex mutex;
    std::vector<double> latenciesMs, signInMs;
    latenciesMs.reserve(static_cast<std::size_t>(o.clients) * static_cast<std::size_t>(o.requests));
    // Taken before the threads are created, so both the time limit and the reported wall time
    // include thread start-up and sign-ins.
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(o.timeLimit);
    // The two flags form a starting gate: each thread reports ready and waits for go, so the
    // sign-ins hit the server together and not spread over the time it takes to create the
    // threads.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};

    std::vector<std::thread> threads;
    for (int c = 0; c < o.clients; ++c) {
        // c is captured by value because the loop changes it while threads start. Everything else
        // is captured by reference, which holds because main joins the threads before those locals
        // go out of scope.
        threads.emplace_back([&, c] {
            // Spreads clients over accounts in turn: with 10 accounts, client 13 uses account 3.
            const std::size_t account = static_cast<std::size_t>(c % o.accounts);
            httplib::Client client("127.0.0.1", o.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(30);
            client.set_read_timeout(o.timeLimit);
            // Latencies are gathered per thread and merged once at the end, so that clients do not
            // queue on the mutex between requests and distort what is measured.
            std::vector<double> mine;
            double signInTime = 0;
            ++ready;
            while (!go) std::this_thread::yield();

            // Records the elapsed time before the answer is looked at, so failed requests and
            // transport errors are part of the latency figures too.
            auto timed = [&](auto &&send) {
                const auto t0 = Clock::now();
                auto res = send();
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                return res;
            };
            // The last address byte runs from 0 to 249, so client 260 reports 198.51.100.10.
            json login = {{"email", emails[account]},
                          {"password", kPassword},
                          {"ip_address", "198.51.100." + std::to_string(c % 250)}};
            httplib::Headers device = {{"X-Device-Platform", "linux"},
                                       {"X-Device-Model", "loadtest-" + std::to_string(c)},
                                       {"X-OS-Version", "Debian GNU/Linux 12 (bookworm)"},
                                       {"X-App-Version", "0.1.0+1"},
                                       {"X-Device-Id", "client" + std::to_string(c)}};
            const auto signInStart = Clock::now();
            auto res = client.Post("/auth/login", device, login.dump(), "application/json");
            signInTime = std::chrono::duration<double, std::milli>(Clock::now() - signInStart).count();
            // A client that cannot sign in leaves here without adding its times, and its planned
            // requests are not counted as skipped. The final check still notices, through the
            // error counters and the too low ok count.
            if (!res) {
                ++transportErrors;
                return;
            }
            if (res->status != 200) {
                ++failed;
                return;
            }
            ++signInsOk;
            const std::string token = json::parse(res->body).value("access_token", "");
            {
                // The inner scope releases the mutex before the request loop; held any longer, it
                // would make the clients run one after another.
                std::lock_guard<std::mutex> lock(mutex);
                opened[account].insert(sessionIdOf(token));
                if (firstToken[account].empty()) firstToken[account] = token;
            }
            httplib::Headers auth = device;
            auth.emplace("Authorization", "Bearer " + token);
            for (int r = 0; r < o.requests; ++r) {
                // The limit is tested between requests, so one already sent may still finish after
                // it. Stopping at r = 20 of 25 adds 5 to skipped, which makes the result fail.
                if (Clock::now() > deadline) {
                    skipped += o.requests - r;
                    break;
                }
                httplib::Result answer = timed([&]() -> httplib::Result {
                    // Half of the mix reads the profile, a quarter lists sessions and a quarter
                    // writes. With 25 requests that is 13 reads of /auth/me, 6 session lists and 6
                    // updates.
                    switch (r % 4) {
                    case 0: return client.Get("/auth/me", auth);
                    case 1: return client.Get("/auth/sessions", auth);
                    case 2:
                        return client.Patch("/users/me", auth,
                                            json{{"full_name", "Terhelés " + std::to_string(c)}}.dump(),
                                            "application/json");
                    default: return client.Get("/auth/me", auth);
                    }
                });
                if (!answer)
                    ++transportErrors;
                else if (answer->status == 200)
                    ++ok;
                else
                    ++failed;
            }
            std::lock_guard<std::mutex> lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
            signInMs.push_back(signInTime);
        });
    }
    while (ready < o.clients) std::this_thread::yield();
    // Released only after every thread has reported ready; main spins until then.
    go = true;
    for (auto &t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    // Every opened session must be listed for its account, each once.
    long missing = 0, listed = 0;
    for (int a = 0; a < o.accounts; ++a) {
        if (firstToken[static_cast<std::size_t>(a)].empty()) continue;
        httplib::Headers auth = {{"Authorization", "Bearer " + firstToken[static_cast<std::size_t>(a)]}};
        auto res = setup.Get("/auth/sessions", auth);
        if (!res || res->status != 200) die("session list unreadable");
        // A set, so an id the server listed twice counts once in listed.
        std::set<std::string> ids;
        for (const auto &s : json::parse(res->body)) ids.insert(s.value("id", ""));
        listed += static_cast<long>(ids.size());
        for (const auto &sid : opened[static_cast<std::size_t>(a)]) missing += ids.count(sid) ? 0 : 1;
    }

    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::sort(signInMs.begin(), signInMs.end());
    // Expects a sorted vector and takes the element at p * size, rounded down. With 200 values p50
    // is index 100; with 50 values p99 is 49.5, so index 49. The clamp keeps p = 1 inside the
    // vector, and an empty one gives 0.
    auto pctOf = [](const std::vector<double> &v, double p) {
        if (v.empty()) return 0.0;
        return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    };
    auto pct = [&](double p) { return pctOf(latenciesMs, p); };
    std::printf("clients %d, requests per client %d, accounts %d\n", o.clients, o.requests, o.accounts);
    std::printf(
        "sign-ins ok %ld, authenticated requests ok %ld, failed %ld, transport errors %ld, skipped at time limit %ld\n",
        signInsOk.load(), ok.load(), failed.load(), transportErrors.load(), skipped.load());
    std::printf("wall %.2f s for %zu sign-ins and %zu authenticated requests\n", seconds, signInMs.size(),
                latenciesMs.size());
    std::printf("sign-in latency ms (slow password hash on purpose): p50 %.0f, p99 %.0f, max %.0f\n",
                pctOf(signInMs, 0.5), pctOf(signInMs, 0.99), signInMs.empty() ? 0.0 : signInMs.back());
    std::printf("authenticated request latency ms: p50 %.1f, p95 %.1f, p99 %.1f, max %.1f\n", pct(0.50), pct(0.95),
                pct(0.99), latenciesMs.empty() ? 0.0 : latenciesMs.back());
    std::printf("sessions opened %ld, listed %ld, opened but missing from the list %ld\n", signInsOk.load(), listed,
                missing);
    // Comparing ok with clients * requests, 5000 by default, demands that the full planned load
    // was answered, on top of the error counters being zero.
    const bool good = failed == 0 && transportErrors == 0 && skipped == 0 && missing == 0 && signInsOk == o.clients &&
                      ok == static_cast<long>(o.clients) * o.requests;
    std::printf("%s\n", good ? "RESULT ok" : "RESULT failed");
    return good ? 0 : 1;
}
