// The token-expiry check on any token text, and on real three-segment tokens
// whose payload comes from the input. Properties: it never throws; an expired
// token stays expired at every later moment; a token with an integer `exp`
// that fits is expired exactly after that second; anything that is not such a
// token counts as not expired at every moment.

#include "features/auth/data/auth_repository.h"
#include "fuzz_support.h"

#include <algorithm>

namespace {

using Clock = std::chrono::system_clock;
// system_clock counts nanoseconds here: moments within about 285 years of 1970.
constexpr long long kNowLimit = 9'000'000'000'000'000LL;

Clock::time_point at(long long micros) { return Clock::time_point(std::chrono::microseconds(micros)); }

bool expiredAt(const QString &token, long long micros) {
    try {
        return AuthRepository::isExpired(token, at(micros));
    } catch (...) {
        FUZZ_CHECK(!"isExpired threw");
    }
    return false;
}

QString segment(const std::string &bytes) {
    return QString::fromLatin1(
        QByteArray::fromStdString(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Two moments (eight bytes each), the payload up to a line break, a raw token.
    fuzz::Input in(data, size);
    const auto span = [](std::uint64_t w) { return (long long)(w % std::uint64_t(2 * kNowLimit + 1)) - kNowLimit; };
    const long long first = span(in.word());
    const long long second = span(in.word());
    const long long earlier = std::min(first, second);
    const long long later = std::max(first, second);
    const std::string payload = in.line();
    const std::string rest = in.rest();

    // The input as a token of its own.
    const QString raw = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    if (expiredAt(raw, earlier)) FUZZ_CHECK(expiredAt(raw, later));

    // A well-formed token around the payload bytes.
    const QString token = segment(R"({"alg":"HS256"})") + u'.' + segment(payload) + u'.' + segment("sig");
    const bool atEarlier = expiredAt(token, earlier);
    if (atEarlier) FUZZ_CHECK(expiredAt(token, later));

    const auto claims = nlohmann::ordered_json::parse(payload, nullptr, false);
    const bool usable =
        !claims.is_discarded() && claims.is_object() && claims.contains("exp") && claims["exp"].is_number_integer();
    if (!usable) {
        FUZZ_CHECK(!atEarlier && !expiredAt(token, later));
        return 0;
    }
    const auto &exp = claims["exp"];
    // Expired strictly after the second named by exp.
    const long long limitSeconds = kNowLimit / 1'000'000 - 1;
    if (exp.is_number_unsigned()
            ? exp.get<std::uint64_t>() <= std::uint64_t(limitSeconds)
            : (exp.get<std::int64_t>() >= -limitSeconds && exp.get<std::int64_t>() <= limitSeconds)) {
        const long long expMicros = exp.get<std::int64_t>() * 1'000'000;
        FUZZ_CHECK(!expiredAt(token, expMicros));
        FUZZ_CHECK(expiredAt(token, expMicros + 1));
    }
    return 0;
}
