/*
 * Maps a session's platform word to an icon name and its last use to a Hungarian label. The label
 * tries minutes, hours and days in turn, each from the full difference, and falls back to a local
 * date from 30 days on.
 */
#include "features/profile/presentation/widgets/session_labels.h"

#include <ctime>

namespace sessions {

QString iconFor(const QString &platform) {
    // The match is case-sensitive: "Android" would get the generic icon.
    if (platform == u"android" || platform == u"ios") return QStringLiteral("smartphone");
    if (platform == u"web") return QStringLiteral("language");
    if (platform == u"windows" || platform == u"macos" || platform == u"linux") return QStringLiteral("computer");
    return QStringLiteral("devices_other");
}

QString lastSeenLabel(const std::optional<TimePoint> &lastSeen, TimePoint now) {
    using namespace std::chrono;
    if (!lastSeen) return QStringLiteral("ismeretlen");
    // duration_cast truncates toward zero, so a time in the future stays under a minute
    const microseconds difference = now - *lastSeen;
    // Whole minutes only: 119 seconds count as 1.
    const auto minutes = duration_cast<std::chrono::minutes>(difference).count();
    if (minutes < 1) return QStringLiteral("épp most");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" perce");
    const auto hours = duration_cast<std::chrono::hours>(difference).count();
    if (hours < 24) return QString::number(hours) + QStringLiteral(" órája");
    const auto days = duration_cast<std::chrono::days>(difference).count();
    if (days < 30) return QString::number(days) + QStringLiteral(" napja");

    // floor rounds times before 1970 to the earlier second, where a cast would round towards zero.
    const std::time_t seconds = std::time_t(floor<std::chrono::seconds>(lastSeen->time_since_epoch()).count());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return QStringLiteral("ismeretlen");
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 become "2024. 03. 05.".
    return QStringLiteral("%1. %2. %3.")
        .arg(local.tm_year + 1900)
        .arg(local.tm_mon + 1, 2, 10, QLatin1Char('0'))
        .arg(local.tm_mday, 2, 10, QLatin1Char('0'));
}

QString lastSeenLabel(const std::optional<TimePoint> &lastSeen) {
    // The system clock may tick finer than microseconds, hence the explicit cast.
    return lastSeenLabel(lastSeen,
                         std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

} // namespace sessions
