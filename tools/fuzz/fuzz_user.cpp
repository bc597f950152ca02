// The user record from the wire and the keychain: User::fromJson on any JSON.
// Properties: it either reads or fails with JsonTypeError (nothing else escapes);
// a read user's date lies inside the representable range; toJson reads back to
// an equal user, and its text form survives the keychain's JSON round trip.

#include "features/auth/data/models/user.h"
#include "fuzz_support.h"

#include <chrono>

namespace {
constexpr long long kMaxMicros = 8'640'000'000'000'000'000LL; // 10^8 days
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const nlohmann::ordered_json input = fuzz::jsonFrom(data, size);
    User user;
    try {
        user = User::fromJson(input);
    } catch (const JsonTypeError &) {
        return 0;
    }
    FUZZ_CHECK(input.is_object());
    if (user.createdAt()) {
        const long long micros = user.createdAt()->time_since_epoch().count();
        FUZZ_CHECK(micros >= -kMaxMicros && micros <= kMaxMicros);
    }
    if (const auto email = input.find("email"); email != input.end() && email->is_string())
        FUZZ_CHECK(user.email() == QString::fromStdString(email->get<std::string>()));

    const nlohmann::ordered_json written = user.toJson();
    const User again = User::fromJson(written);
    FUZZ_CHECK(again == user);
    // What the keychain holds is the dumped text; it must parse back to the same object.
    const auto stored = nlohmann::ordered_json::parse(written.dump(), nullptr, false);
    FUZZ_CHECK(!stored.is_discarded() && stored == written);
    (void)user.initials();
    (void)user.displayName();
    return 0;
}
