#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>

// Reading the backend's records, which may name a field by several keys.
namespace json_keys {

// The first of `keys` that is present and not null (null counts as absent);
// nullptr when none is, or when `object` is not an object.
const nlohmann::ordered_json *firstPresent(const nlohmann::ordered_json &object,
                                           std::initializer_list<const char *> keys);

// A value as text: a string unchanged, a number in decimal, true/false as
// those words; anything else as its compact JSON text.
QString textForm(const nlohmann::ordered_json &value);

// textForm of the first present key, or `fallback`.
QString firstText(const nlohmann::ordered_json &object, std::initializer_list<const char *> keys,
                  const QString &fallback = QString());

} // namespace json_keys
