// Per-call cost of reading the user object and of the token expiry check.
// A benchmark, not a test: run build/tests/bench_auth_user by hand.

#include "features/auth/data/auth_repository.h"
#include "features/auth/data/models/user.h"

#include <benchmark/benchmark.h>

using nlohmann::ordered_json;

namespace {

// Parsed once before main, so the loops that read it pay nothing for parsing.
const ordered_json kMe =
    ordered_json::parse(R"({"id":7,"full_name":"Kiss Anna","email":"anna@example.hu","avatar_url":null,)"
                        R"("two_factor_enabled":true,"created_at":"2024-05-01T10:00:00.123456+02:00"})");

void fromJsonIsoDate(benchmark::State &state) {
    // DoNotOptimize forces the result to exist, so the compiler cannot drop the call being timed.
    for (auto _ : state) benchmark::DoNotOptimize(User::fromJson(kMe));
}
BENCHMARK(fromJsonIsoDate);

void fromJsonIntegerDate(benchmark::State &state) {
    ordered_json me = kMe;
    // Overwrites the existing member, so both date benchmarks read an object with the same keys
    // and differ in the form of created_at.
    me["created_at"] = 1714557600;
    for (auto _ : state) benchmark::DoNotOptimize(User::fromJson(me));
}
BENCHMARK(fromJsonIntegerDate);

void fromJsonOfTheParsedText(benchmark::State &state) {
    const std::string text = kMe.dump();
    // Parsing happens inside the loop here; the difference from fromJsonIsoDate is roughly the
    // cost of the parser.
    for (auto _ : state) benchmark::DoNotOptimize(User::fromJson(ordered_json::parse(text)));
}
BENCHMARK(fromJsonOfTheParsedText);

void toJsonDump(benchmark::State &state) {
    const User user = User::fromJson(kMe);
    for (auto _ : state) benchmark::DoNotOptimize(user.toJson().dump());
}
BENCHMARK(toJsonDump);

void isExpired(benchmark::State &state) {
    // Built outside the loop, so only the check is timed.
    const QString token =
        QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiI3IiwiZXhwIjoxNzAwMDAwMDAwfQ.c2ln");
    for (auto _ : state) benchmark::DoNotOptimize(AuthRepository::isExpired(token));
}
BENCHMARK(isExpired);

} // namespace

BENCHMARK_MAIN();
