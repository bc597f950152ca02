/*
 * Measures how long ApiException::fromClientError() takes for a validation error, a refused
 * sign-in and a timeout. Each benchmark builds its input before the loop and times the mapping
 * alone, except the last one, which also parses the body in each round. DoNotOptimize keeps the
 * unused result from being optimized away.
 */
#include "core/network/api_exception.h"

#include <benchmark/benchmark.h>

using nlohmann::ordered_json;

namespace {

// Parses the body here, outside the timed loops of its callers.
ApiClientError answered(int status, const char *body) {
    return ApiClientError(ApiClientError::Kind::BadResponse, ApiRequest{"POST", "/auth/register"},
                          ApiResponse{status, {{"Content-Type", "application/json"}}, ordered_json::parse(body), {}});
}

// Has both forms of field errors: a "detail" list with locations, and an "errors" object whose
// values are a list or a single string.
const char *validationBody =
    R"({"detail":[{"loc":["body","email"],"msg":"Érvénytelen email cím.","type":"value_error"},)"
    R"({"loc":["body","password"],"msg":"Legalább 8 karakter.","type":"value_error"}],)"
    R"("errors":{"email":["Érvénytelen email cím.","Már foglalt."],"password":"Legalább 8 karakter."}})";

void mapValidationError(benchmark::State &state) {
    const ApiClientError error = answered(422, validationBody);
    for (auto _ : state) benchmark::DoNotOptimize(ApiException::fromClientError(error));
}
BENCHMARK(mapValidationError);

void mapWrongPassword(benchmark::State &state) {
    const ApiClientError error = answered(401, "{}");
    for (auto _ : state) benchmark::DoNotOptimize(ApiException::fromClientError(error));
}
BENCHMARK(mapWrongPassword);

// No response is attached, so there is no body to look at.
void mapTimeout(benchmark::State &state) {
    const ApiClientError error(ApiClientError::Kind::ReceiveTimeout, ApiRequest{"GET", "/auth/me"});
    for (auto _ : state) benchmark::DoNotOptimize(ApiException::fromClientError(error));
}
BENCHMARK(mapTimeout);

// Decoding the answer's text as well, as the client does before mapping.
void decodeAndMapValidationError(benchmark::State &state) {
    const std::string body(validationBody);
    for (auto _ : state) {
        // Built anew in each round, so the parsing and the construction of the error count too.
        ApiClientError error(ApiClientError::Kind::BadResponse, ApiRequest{},
                             ApiResponse{422, {}, ordered_json::parse(body), {}});
        benchmark::DoNotOptimize(ApiException::fromClientError(error));
    }
}
BENCHMARK(decodeAndMapValidationError);

} // namespace

BENCHMARK_MAIN();
