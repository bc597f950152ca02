#pragma once

// Instants for the date tests, built and written without the code under test.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

namespace instant_text {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// Central European rules written out, so the tests need no zone database.
inline constexpr const char *kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Fourteen hours ahead of UTC, no daylight saving.
inline constexpr const char *kFarEast = "XST-14";

inline void setZone(const char *tz) {
    // Through Qt's lock: QtTest's watchdog thread reads the environment at every
    // test function, and a bare setenv() beside that read can crash it.
    qputenv("TZ", tz);
    tzset();
}

inline Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, long long us = 0) {
    using namespace std::chrono;
    return Instant(sys_days(year(y) / month(mo) / day(d)).time_since_epoch()) + hours(h) + minutes(mi) + seconds(s) +
           microseconds(us);
}

// An instant as UTC text (the civil calendar on plain integers:
// std::chrono::year ends at 32767).
inline QString utcText(Instant t) {
    const long long us = t.time_since_epoch().count();
    const long long perDay = 86'400'000'000LL;
    long long z = us >= 0 ? us / perDay : -((-us + perDay - 1) / perDay);
    const long long inDay = us - z * perDay;
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld-%02lld-%02lldT%02lld:%02lld:%02lld.%06lldZ", y, m, d,
                  inDay / 3'600'000'000LL, inDay / 60'000'000 % 60, inDay / 1'000'000 % 60, inDay % 1'000'000);
    return QString::fromLatin1(buffer);
}

inline QString text(const std::optional<Instant> &t) { return t ? utcText(*t) : QStringLiteral("<none>"); }

} // namespace instant_text
