// Cost of a /auth/sessions answer of 10,000 sessions (some reads also at 100,
// 1,000 and 100,000): read from the parser's events (what the client does)
// against the parser's own cost with every event dropped and against the
// document reader (parse, then read), modelling them for the list (first
// load), and applying a reload after one sign-out (narrow change by id).
// A benchmark, not a test: run build/tests/bench_sessions by hand.

#include "features/profile/data/profile_repository.h"
#include "features/profile/data/sessions_reader.h"
#include "features/profile/presentation/widgets/session_list_model.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <map>
#include <string>

using nlohmann::ordered_json;

namespace {

// The development backend's shape: current first, then the others.
std::string answer(int count) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(
            {{"id", "sess_" + std::to_string(100000 + i) + "_Qz7xW2kLp9"},
             {"device", i == 0 ? "ThinkPad X1 Carbon" : "Pixel " + std::to_string(i % 9)},
             {"platform", i % 3 == 0   ? "linux"
                          : i % 3 == 1 ? "android"
                                       : "web"},
             {"os_version", "Debian GNU/Linux 12 (bookworm)"},
             {"app_version", "0.1.0+1"},
             {"ip_address", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)},
             {"created_at", "2024-05-01T10:00:00.123456Z"},
             {"last_seen", "2024-06-0" + std::to_string(1 + i % 9) + "T1" + std::to_string(i % 10) + ":30:00.654321Z"},
             {"current", i == 0}});
    }
    return list.dump();
}

const std::string &body(int count = 10000) {
    static std::map<int, std::string> texts;
    auto it = texts.find(count);
    if (it == texts.end()) it = texts.emplace(count, answer(count)).first;
    return it->second;
}

constexpr int kSizes[] = {100, 1000, 10000, 100000};

void sizes(benchmark::internal::Benchmark *b) {
    for (const int n : kSizes) b->Arg(n);
}

// The client's path: bytes to sessions to the model.
void streamReadAndModel(benchmark::State &state) {
    for (auto _ : state) {
        SessionListModel model;
        model.reset(*sessions_reader::read(body()));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(streamReadAndModel)->Unit(benchmark::kMillisecond);

void streamRead(benchmark::State &state) {
    const std::string &text = body(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sessions_reader::read(text));
}
BENCHMARK(streamRead)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The parser's own cost: every event taken and dropped.
struct Ignore : nlohmann::json_sax<ordered_json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }
};

void saxEventsOnly(benchmark::State &state) {
    const std::string &text = body(int(state.range(0)));
    for (auto _ : state) {
        Ignore ignore;
        benchmark::DoNotOptimize(ordered_json::sax_parse(text.data(), text.data() + text.size(), &ignore));
    }
}
BENCHMARK(saxEventsOnly)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The document reader: parse into ordered_json, then read.
void parseReadAndModel(benchmark::State &state) {
    for (auto _ : state) {
        SessionListModel model;
        const ordered_json json = ordered_json::parse(body());
        model.reset(ProfileRepository::readSessions(json));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(parseReadAndModel)->Unit(benchmark::kMillisecond);

void parseOnly(benchmark::State &state) {
    const std::string &text = body(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ordered_json::parse(text));
}
BENCHMARK(parseOnly)->Apply(sizes)->Unit(benchmark::kMillisecond);

void readSessions(benchmark::State &state) {
    const ordered_json json = ordered_json::parse(body());
    for (auto _ : state) benchmark::DoNotOptimize(ProfileRepository::readSessions(json));
}
BENCHMARK(readSessions)->Unit(benchmark::kMillisecond);

void modelFirstLoad(benchmark::State &state) {
    const QList<ActiveSession> sessions = ProfileRepository::readSessions(ordered_json::parse(body()));
    for (auto _ : state) {
        SessionListModel model;
        model.reset(sessions);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(modelFirstLoad)->Unit(benchmark::kMillisecond);

// The reload after signing out one device in the middle of the list.
void modelReloadAfterOneSignOut(benchmark::State &state) {
    const QList<ActiveSession> sessions = ProfileRepository::readSessions(ordered_json::parse(body()));
    QList<ActiveSession> fewer = sessions;
    fewer.removeAt(5000);
    for (auto _ : state) {
        state.PauseTiming();
        SessionListModel model;
        model.reset(sessions);
        state.ResumeTiming();
        model.update(fewer);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(modelReloadAfterOneSignOut)->Unit(benchmark::kMillisecond);

// A reload where every other row is gone: more runs than the model applies
// one by one, so it resets instead of moving the rows behind each run.
void modelReloadScattered(benchmark::State &state) {
    const QList<ActiveSession> sessions = *sessions_reader::read(body());
    QList<ActiveSession> fewer;
    for (qsizetype i = 0; i < sessions.size(); i += 2) fewer.append(sessions.at(i));
    for (auto _ : state) {
        state.PauseTiming();
        SessionListModel model;
        model.reset(sessions);
        state.ResumeTiming();
        model.update(fewer);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(modelReloadScattered)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
