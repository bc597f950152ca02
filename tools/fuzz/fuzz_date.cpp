// The date reader on any text and any integer. Properties: it never returns an
// instant outside the representable range (10^8 days either side of the epoch);
// an integer outside it fails with JsonTypeError, a text outside it gives no
// date; every instant it returns is written by iso_date::formatLocal in a form it reads back
// to the same instant.

#include "core/utils/iso_date.h"
#include "features/auth/data/models/user.h"
#include "fuzz_support.h"

#include <cstring>

namespace {

constexpr long long kMaxMicros = 8'640'000'000'000'000'000LL;

void checkInstant(const std::optional<User::TimePoint> &instant) {
    if (!instant) return;
    const long long micros = instant->time_since_epoch().count();
    FUZZ_CHECK(micros >= -kMaxMicros && micros <= kMaxMicros);
    const QString written = iso_date::formatLocal(*instant);
    const auto back = User::parseDate(written.toStdString());
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == *instant);
}

void readInteger(const nlohmann::ordered_json &value) {
    try {
        checkInstant(User::parseDate(value));
    } catch (const JsonTypeError &) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // As text, both as UTF-8 (when valid) and byte for byte.
    const std::string raw(reinterpret_cast<const char *>(data), size);
    checkInstant(User::parseDate(QString::fromLatin1(raw.data(), qsizetype(raw.size())).toStdString()));
    const QString asUtf8 = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    checkInstant(User::parseDate(asUtf8.toStdString()));

    // The first eight bytes as a signed and as an unsigned integer.
    if (size >= 8) {
        std::int64_t signedValue;
        std::uint64_t unsignedValue;
        std::memcpy(&signedValue, data, 8);
        std::memcpy(&unsignedValue, data, 8);
        readInteger(nlohmann::ordered_json(signedValue));
        readInteger(nlohmann::ordered_json(unsignedValue));
    }
    return 0;
}
