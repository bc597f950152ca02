#pragma once

#include "features/auth/data/models/user.h"

#include <QString>

#include <optional>

// The texts and icons of one row of the sessions list.
namespace sessions {

using TimePoint = User::TimePoint;

// The icon (a Material icon name) for a lower-cased platform word: a phone for
// android and ios, a globe for web, a computer for windows, macos and linux,
// the generic devices icon for anything else.
QString iconFor(const QString &platform);

// How long ago `lastSeen` was, against `now`: "épp most" under a minute (and
// for any time in the future), "N perce", "N órája", "N napja" under 30 days,
// else the local calendar date "2024. 03. 05."; "ismeretlen" without a time.
QString lastSeenLabel(const std::optional<TimePoint> &lastSeen, TimePoint now);
// The same against the clock.
QString lastSeenLabel(const std::optional<TimePoint> &lastSeen);

} // namespace sessions
