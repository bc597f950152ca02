/*
 * Builds a session record from one JSON object, trying several key names per field and filling
 * gaps with fixed defaults. An unreadable date is tolerated, but a current flag of the wrong type
 * throws.
 */
#include "features/profile/data/models/active_session.h"

#include "features/profile/data/models/json_reading.h"

using nlohmann::ordered_json;
using profile_json::firstPresent;
using profile_json::firstText;

QString ActiveSession::unknownDevice() { return QStringLiteral("Ismeretlen eszköz"); }

QString ActiveSession::unknownAddress() { return QStringLiteral("\u2014"); }

ActiveSession ActiveSession::fromJson(const ordered_json &object) {
    std::optional<TimePoint> lastSeen;
    // Only the first present key counts: an unreadable `last_seen` leaves the date absent even
    // when `updated_at` is valid.
    if (const ordered_json *date = firstPresent(object, {"last_seen", "last_active", "updated_at"})) {
        try {
            lastSeen = User::parseDate(*date);
        } catch (const JsonTypeError &) {
            // A date beyond the representable range is as unreadable as garbage.
        }
    }

    bool current = false;
    // The keys are tried singly so that the error can name the offending one. With `current` null
    // and `is_current` true the result is true; with `current` false, `is_current` is not looked
    // at.
    for (const char *key : {"current", "is_current"}) {
        const ordered_json *flag = firstPresent(object, {key});
        if (!flag) continue;
        if (!flag->is_boolean())
            throw profile_json::sessionFlagTypeError(key);
        current = flag->get<bool>();
        break;
    }

    return ActiveSession(firstText(object, {"id", "session_id"}),
                         firstText(object, {"device", "model", "device_name", "user_agent"}, unknownDevice()),
                         firstText(object, {"platform", "os"}, QStringLiteral("unknown")).toLower(),
                         firstText(object, {"ip_address", "ip"}, unknownAddress()), lastSeen, current);
}
