#pragma once

#include "features/auth/data/models/user.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>

// Helpers of the profile records' tolerant readers.
namespace profile_json {

// The first of `keys` that is present and not null; null counts as absent.
const nlohmann::ordered_json *firstPresent(const nlohmann::ordered_json &object,
                                           std::initializer_list<const char *> keys);

// A value as text: a string unchanged, a number in decimal, true/false as
// those words; anything else as its compact JSON text.
QString textForm(const nlohmann::ordered_json &value);

// textForm of the first present key, or `fallback`.
QString firstText(const nlohmann::ordered_json &object, std::initializer_list<const char *> keys,
                  const QString &fallback = QString());

// The wrong-kind errors of the session list, the same from every reader.
JsonTypeError listTypeError(const char *member);      // `member` is not an array
JsonTypeError sessionFlagTypeError(const char *key);  // `key` is not a boolean

} // namespace profile_json
