#pragma once
// Small wrappers over OpenSSL for what the server needs: random bytes,
// encodings, HMAC, password hashing and one-time codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::crypto {

std::string randomBytes(std::size_t count);
// Random text safe for URLs and path segments (base64url without padding).
std::string randomToken(std::size_t bytes = 32);

std::string toHex(std::string_view bytes);
std::optional<std::string> fromHex(std::string_view hex);
std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);
std::string base32Encode(std::string_view bytes);
// Accepts lower case, blanks and missing padding, as authenticator apps do.
std::optional<std::string> base32Decode(std::string_view text);

std::string sha256(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string hmacSha1(std::string_view key, std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

// Stored form: pbkdf2_sha256$<iterations>$<salt base64url>$<hash base64url>.
std::string hashPassword(std::string_view password, int iterations);
bool verifyPassword(std::string_view password, std::string_view stored);

// RFC 4226 / 6238 with SHA-1 and six digits.
std::string hotp(std::string_view key, std::uint64_t counter);
// True when code matches the step of unixSeconds or one step either side.
bool totpMatches(std::string_view key, std::string_view code, std::int64_t unixSeconds);

} // namespace devserver::crypto
