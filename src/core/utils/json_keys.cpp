/*
 * Looks up a field under several possible keys and turns its value into text; firstText chains the
 * other two functions.
 */
#include "core/utils/json_keys.h"

#include <string_view>

using nlohmann::ordered_json;

namespace json_keys {

const ordered_json *firstPresent(const ordered_json &object, std::initializer_list<const char *> keys) {
    if (!object.is_object()) return nullptr;
    // The order of the keys is their priority, not the order of the members in the object.
    for (const char *key : keys) {
        // As a view: compared by length first, not through strlen per member.
        const auto it = object.find(std::string_view(key));
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

QString textForm(const ordered_json &value) {
    // dump would add quotes and escapes to a string.
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

QString firstText(const ordered_json &object, std::initializer_list<const char *> keys, const QString &fallback) {
    const ordered_json *value = firstPresent(object, keys);
    // An empty string counts as present and is returned instead of the fallback.
    return value ? textForm(*value) : fallback;
}

} // namespace json_keys
