/*
 * Turns one JSON object into an ActiveSession, accepting several key names per field. The key
 * lists below drive both fromJson and readsMember, so a key added to a list is read by the one and
 * reported by the other.
 */
#include "features/profile/data/models/active_session.h"

#include "core/utils/json_keys.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

using json_keys::firstPresent;
using json_keys::firstText;
using nlohmann::ordered_json;

namespace {

// Each field's keys, in the order they are tried.
using Keys = std::initializer_list<const char *>;
// Order matters: the first key with a non-null value wins.
constexpr Keys kId = {"id", "session_id"};
constexpr Keys kDevice = {"device", "model", "device_name", "user_agent"};
constexpr Keys kPlatform = {"platform", "os"};
constexpr Keys kAddress = {"ip_address", "ip"};
constexpr Keys kLastSeen = {"last_seen", "last_active", "updated_at"};
constexpr Keys kCurrent = {"current", "is_current"};

} // namespace

QString ActiveSession::unknownDevice() { return QStringLiteral("Ismeretlen eszköz"); }

QString ActiveSession::unknownAddress() { return QStringLiteral("\u2014"); }

ActiveSession ActiveSession::fromJson(const ordered_json &object) {
    std::optional<TimePoint> lastSeen;
    if (const ordered_json *date = firstPresent(object, kLastSeen)) {
        // A failure here costs only the date: lastSeen stays empty and the session is still
        // listed.
        try {
            lastSeen = User::parseDate(*date);
        } catch (const JsonTypeError &) {
            // A date beyond the representable range is as unreadable as garbage.
        }
    }

    bool current = false;
    // Keys are tried one at a time so that the error can name the offending one. With current null
    // and is_current true the result is true; with current false and is_current true it is false,
    // as the loop stops at the first value found.
    for (const char *key : kCurrent) {
        const ordered_json *flag = firstPresent(object, {key});
        if (!flag) continue;
        if (!flag->is_boolean())
            throw JsonTypeError(std::string("A munkamenet \"") + key + "\" mezője nem logikai érték.");
        current = flag->get<bool>();
        break;
    }

    // Lower-casing comes after the lookup, so "iOS" becomes "ios".
    return ActiveSession(firstText(object, kId), firstText(object, kDevice, unknownDevice()),
                         firstText(object, kPlatform, QStringLiteral("unknown")).toLower(),
                         firstText(object, kAddress, unknownAddress()), lastSeen, current);
}

bool ActiveSession::readsMember(std::string_view key) {
    // Asked for every member of every session: lengths are compared before letters.
    static const std::vector<std::string_view> read = [] {
        std::vector<std::string_view> all;
        for (const Keys &keys : {kId, kDevice, kPlatform, kAddress, kLastSeen, kCurrent})
            all.insert(all.end(), keys.begin(), keys.end());
        return all;
    }();
    return std::find(read.begin(), read.end(), key) != read.end();
}
