#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <optional>

// Instants as the backend and the keychain write them: ISO-8601 texts and
// integers since the epoch. Every instant lies within 10^8 days either side of
// the epoch; anything further reads as no instant.
namespace iso_date {

// An absolute instant; shown and written in local time. Microseconds because
// the written form keeps them and QDateTime would not.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// An ISO-8601 date or date-time, extended or basic form; "T", "t" or a space
// before the time; "Z" or a numeric offset names an absolute instant, without
// one the text is local time. Fraction digits past microseconds are dropped.
std::optional<Instant> parse(QStringView text);

// Seconds (up to and including 10^12) or milliseconds since the epoch.
std::optional<Instant> fromEpochNumber(std::int64_t value);
std::optional<Instant> fromEpochNumber(std::uint64_t value);

// Local ISO-8601 without zone: milliseconds always, microseconds when not zero;
// years outside 0..9999 with a sign and six digits.
QString formatLocal(Instant instant);

} // namespace iso_date
