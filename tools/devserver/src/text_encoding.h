#pragma once
// Text in and out of the wire: times, trimming, HTML and URL escapes, form bodies.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace devserver {

inline constexpr std::int64_t kSecond = 1'000'000; // the clock counts microseconds

// Microseconds since the Unix epoch as UTC with six decimals and a "Z".
std::string isoTime(std::int64_t micros);
std::string trim(std::string_view value);
// Code points, not bytes; the client's length limits count characters.
std::size_t utf8Length(std::string_view value);
// Device values end up in the sessions list: printable ASCII only, bounded, "unknown" when empty.
std::string deviceValue(std::string_view raw);
std::string htmlEscape(std::string_view value);
// Unreserved characters and those in `keep` stay; everything else becomes %XX.
std::string percentEncode(std::string_view value, std::string_view keep = "");
// An application/x-www-form-urlencoded body; the first of a repeated name wins.
std::map<std::string, std::string> parseForm(std::string_view body);

} // namespace devserver
