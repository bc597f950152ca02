/*
 * Converts ISO-8601 text and epoch numbers to microsecond instants, and instants back to local
 * text. parse reads left to right through one Cursor, then takes one of two routes: with an offset
 * it counts days by its own calendar arithmetic, without one it goes through mktime. Neither route
 * rejects a field that is too large, so the date and time checks have to come first. Epoch numbers
 * end in fromMillis. Ranges are tested before values are scaled up, because the widest span nearly
 * fills 64 bits in microseconds.
 */
#include "core/utils/iso_date.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

using namespace std::chrono;

namespace iso_date {
namespace {

// The widest span an instant may have: 10^8 days either side of the epoch.
constexpr long long kMaxMillis = 8'640'000'000'000'000LL;
// The span of kMaxMillis in days (times 86,400,000 ms), for a coarse test in parse before any
// microseconds are computed.
constexpr long long kMaxDays = 100'000'000;
// Integers up to and including 10^12 are seconds, larger ones milliseconds.
constexpr long long kSecondsLimit = 1'000'000'000'000LL;

std::optional<Instant> fromMillis(long long millis) {
    // This test also protects the product below: 8.64 * 10^15 ms becomes 8.64 * 10^18 us, just
    // under the 64-bit limit of about 9.22 * 10^18.
    if (millis > kMaxMillis || millis < -kMaxMillis) return std::nullopt;
    return Instant(microseconds(millis * 1000));
}

// Proleptic Gregorian calendar on plain integers: std::chrono::year stops at
// 32767, the date range does not.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 gives y 1969, era 4,
    // yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0, the epoch.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down: y = -1
    // gives era -1 and yoe 399, keeping yoe within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

struct Civil {
    long long year;
    unsigned month, day;
};
// Inverse of daysFromCivil, for times localtime_r cannot convert. Day 0 gives era 4, doe 135080,
// yoe 369, doy 306 and mp 10, so d and m are 1; January belongs to the next calendar year, hence
// 369 + 1600 + 1 = 1970.
Civil civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {(long long)yoe + era * 400 + (m <= 2), m, d};
}

bool isValidDate(long long y, unsigned m, unsigned d) {
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 1900-02-29 fails, 2000-02-29 passes.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && leap ? 29u : lengths[m - 1]);
}

// A reading position that only moves forward. take and digits leave it in place when they fail, so
// parse can try alternatives. At the end peek gives a null character, which is neither a digit nor
// a separator.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    bool peekDigit() const { return peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9'); }
    bool take(QChar c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count) {
        if (m_pos + count > m_text.size()) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text.at(m_pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }
    // One or more digits of a fraction, as microseconds (later digits dropped).
    std::optional<int> fraction() {
        int value = 0;
        int used = 0;
        const qsizetype start = m_pos;
        while (peekDigit()) {
            if (used < 6) {
                value = value * 10 + (peek().unicode() - '0');
                ++used;
            }
            ++m_pos;
        }
        if (m_pos == start) return std::nullopt;
        // Pads a short fraction to six digits: "5" becomes 500000, while "1234567" has already
        // stopped at 123456.
        for (; used < 6; ++used) value *= 10;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Local wall-clock fields to an instant, through the C library's zone rules.
std::optional<Instant> fromLocal(int year, unsigned month, unsigned day, int hour, int minute, int second, int micros) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = int(month) - 1;
    fields.tm_mday = int(day);
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets the C library work out whether daylight saving time applied.
    fields.tm_isdst = -1;
    // -1 is also a valid result, the second before the epoch; only errno tells it from a failure,
    // so an old value must be cleared first.
    errno = 0;
    const std::time_t t = std::mktime(&fields);
    if (t == std::time_t(-1) && errno != 0) return std::nullopt;
    return Instant(seconds(t)) + microseconds(micros);
}

} // namespace

std::optional<Instant> parse(QStringView text) {
    Cursor c(text);
    int year = 0;
    if (c.peek() == QLatin1Char('+') || c.peek() == QLatin1Char('-')) {
        const bool negative = c.peek() == QLatin1Char('-');
        c.take(c.peek());
        const auto y = c.digits(6);
        if (!y) return std::nullopt;
        year = negative ? -*y : *y;
    } else {
        const auto y = c.digits(4);
        if (!y) return std::nullopt;
        year = *y;
    }
    // Extended (2024-05-01) or basic (20240501) form, not mixed.
    const bool extendedDate = c.take(QLatin1Char('-'));
    const auto month = c.digits(2);
    // The second hyphen is required exactly when the first was there: "2024-0501" and "202405-01"
    // both fail.
    if (!month || (extendedDate && !c.take(QLatin1Char('-')))) return std::nullopt;
    const auto day = c.digits(2);
    if (!day) return std::nullopt;
    if (!isValidDate(year, unsigned(*month), unsigned(*day))) return std::nullopt;
    // Six-digit years reach past what an instant in microseconds can hold: such
    // a text gives no date, like any other that does not read.
    const long long days = daysFromCivil(year, unsigned(*month), unsigned(*day));
    // One day of slack, because an offset can move the date: the earliest instant, midnight UTC of
    // day -100,000,000, is 19:00 of the day before when written with -05:00. The exact limit is
    // tested on the finished instant.
    if (days > kMaxDays + 1 || days < -kMaxDays - 1) return std::nullopt;

    int hour = 0, minute = 0, second = 0, micros = 0;
    // Unset means local time, 0 means UTC. A bare date leaves it unset and so reads as local
    // midnight.
    std::optional<int> offsetSeconds;
    if (!c.atEnd()) {
        if (!c.take(QLatin1Char('T')) && !c.take(QLatin1Char('t')) && !c.take(QLatin1Char(' '))) return std::nullopt;
        // hh, hh:mm, hh:mm:ss[.f] or their basic forms hhmm, hhmmss[.f].
        const auto h = c.digits(2);
        if (!h) return std::nullopt;
        hour = *h;
        const bool extendedTime = c.take(QLatin1Char(':'));
        if (extendedTime || c.peekDigit()) {
            const auto m = c.digits(2);
            if (!m) return std::nullopt;
            minute = *m;
            // Seconds follow the style set after the hour. In "12:3045" no second colon is found,
            // so "45" stays unread and the end test below refuses the text.
            if (extendedTime ? c.take(QLatin1Char(':')) : c.peekDigit()) {
                const auto s = c.digits(2);
                if (!s) return std::nullopt;
                second = *s;
                if (c.take(QLatin1Char('.')) || c.take(QLatin1Char(','))) {
                    const auto f = c.fraction();
                    if (!f) return std::nullopt;
                    micros = *f;
                }
            }
        }
        // 24:00 and second 60 are refused too; unchecked, they would roll over into the next day
        // or minute.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        if (c.take(QLatin1Char('Z')) || c.take(QLatin1Char('z'))) {
            offsetSeconds = 0;
        } else if (c.peek() == QLatin1Char('+') || c.peek() == QLatin1Char('-')) {
            const int sign = c.peek() == QLatin1Char('-') ? -1 : 1;
            c.take(c.peek());
            const auto oh = c.digits(2);
            if (!oh) return std::nullopt;
            int om = 0;
            // Offset minutes may be left out, and their colon is optional whatever form the time
            // has: +02, +0200 and +02:00 are equal. A colon with nothing after it fails.
            if (!c.atEnd()) {
                c.take(QLatin1Char(':'));
                const auto mm = c.digits(2);
                if (!mm) return std::nullopt;
                om = *mm;
            }
            if (*oh > 23 || om > 59) return std::nullopt;
            offsetSeconds = sign * (*oh * 3600 + om * 60);
        }
        if (!c.atEnd()) return std::nullopt;
    }

    // The condition asks whether an offset was given, not whether it is nonzero, so "Z" stays off
    // the local route. Offsets east of UTC are subtracted: 12:00+02:00 is 10:00 UTC.
    const std::optional<Instant> instant =
        offsetSeconds ? Instant(std::chrono::days(days)) + hours(hour) + minutes(minute) + seconds(second) +
                            microseconds(micros) - seconds(*offsetSeconds)
                      : fromLocal(year, unsigned(*month), unsigned(*day), hour, minute, second, micros);
    if (!instant) return std::nullopt;
    const long long micro = instant->time_since_epoch().count();
    if (micro > kMaxMillis * 1000 || micro < -kMaxMillis * 1000) return std::nullopt;
    return instant;
}

// The seconds limit has no negative counterpart: every negative number is read as seconds.
// 1700000000 and 1700000000000 give the same instant.
std::optional<Instant> fromEpochNumber(std::int64_t value) {
    if (value > kSecondsLimit) return fromMillis(value);
    // Seconds below the range would overflow once turned into milliseconds.
    if (value < -kMaxMillis / 1000) return std::nullopt;
    return fromMillis(value * 1000);
}

std::optional<Instant> fromEpochNumber(std::uint64_t value) {
    if (value <= std::uint64_t(kSecondsLimit)) return fromMillis(static_cast<long long>(value) * 1000);
    // Tested while still unsigned, since a value above the signed maximum would turn negative in
    // the cast.
    if (value > std::uint64_t(kMaxMillis)) return std::nullopt;
    return fromMillis(static_cast<long long>(value));
}

QString formatLocal(Instant instant) {
    // Rounds down so that micros is never negative: one microsecond before the epoch is second -1
    // with micros 999999.
    const auto wholeSeconds = floor<seconds>(instant);
    const int micros = int((instant - wholeSeconds).count());
    const std::time_t t = std::time_t(wholeSeconds.time_since_epoch().count());

    long long year = 0;
    unsigned month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    std::tm local{};
    if (localtime_r(&t, &local)) {
        year = local.tm_year + 1900LL;
        month = unsigned(local.tm_mon + 1);
        day = unsigned(local.tm_mday);
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    } else {
        // Beyond what the C library converts: written in UTC rather than not at all.
        const long long secs = wholeSeconds.time_since_epoch().count();
        // Rounds down before the epoch as well: secs -1 gives day -1 and rest 86399, which is
        // 23:59:59.
        const long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
        const long long rest = secs - days * 86400;
        const Civil date = civilFromDays(days);
        year = date.year;
        month = date.month;
        day = date.day;
        hour = int(rest / 3600);
        minute = int(rest / 60 % 60);
        second = int(rest % 60);
    }

    char buffer[64];
    int n = 0;
    if (year >= 0 && year <= 9999)
        n = std::snprintf(buffer, sizeof buffer, "%04lld", year);
    else
        n = std::snprintf(buffer, sizeof buffer, "%c%06lld", year < 0 ? '-' : '+', year < 0 ? -year : year);
    n += std::snprintf(buffer + n, sizeof buffer - size_t(n), "-%02u-%02uT%02d:%02d:%02d.%03d", month, day, hour,
                       minute, second, micros / 1000);
    // Appends the last three digits directly after the milliseconds: 120005 us reads ".120005",
    // 120000 us just ".120".
    if (micros % 1000 != 0) std::snprintf(buffer + n, sizeof buffer - size_t(n), "%03d", micros % 1000);
    return QString::fromLatin1(buffer);
}

} // namespace iso_date
