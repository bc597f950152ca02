// Cost of a /auth/sessions answer of 10,000 sessions: read straight from the
// bytes (what the client does) against the document reader it replaced
// (parse, then read), modelling them for the list (first load), and applying a
// reload after one sign-out (narrow change by id).
// A benchmark, not a test: run build/tests/bench_sessions by hand.

#include "features/profile/data/profile_repository.h"
#include "features/profile/data/sessions_reader.h"
#include "features/profile/presentation/widgets/session_list_model.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <string>

using nlohmann::ordered_json;

namespace {

// The development backend's shape: current first, then the others.
std::string answer(int count) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"id", "sess_" + std::to_string(100000 + i) + "_Qz7xW2kLp9"},
                        {"device", i == 0 ? "ThinkPad X1 Carbon" : "Pixel " + std::to_string(i % 9)},
                        {"platform", i % 3 == 0 ? "linux" : i % 3 == 1 ? "android" : "web"},
                        {"os_version", "Debian GNU/Linux 12 (bookworm)"},
                        {"app_version", "0.1.0+1"},
                        {"ip_address", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)},
                        {"created_at", "2024-05-01T10:00:00.123456Z"},
                        {"last_seen", "2024-06-0" + std::to_string(1 + i % 9) + "T1" + std::to_string(i % 10) +
                                          ":30:00.654321Z"},
                        {"current", i == 0}});
    }
    return list.dump();
}

const std::string &body() {
    static const std::string text = answer(10000);
    return text;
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
    for (auto _ : state) benchmark::DoNotOptimize(sessions_reader::read(body()));
}
BENCHMARK(streamRead)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) benchmark::DoNotOptimize(ordered_json::parse(body()));
}
BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);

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
