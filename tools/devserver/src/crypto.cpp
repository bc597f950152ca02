/*
 * Wraps OpenSSL primitives and builds text encodings, password hashes and one-time codes on them.
 * Digests and MACs travel as raw bytes in std::string, and the encoders turn them into text where
 * needed. hashPassword and verifyPassword share pbkdf2 and the stored format, while totpMatches
 * turns time into a counter for hotp, which rests on hmacSha1. Failing HMAC, PBKDF2 or random
 * calls throw, whereas malformed text gives nullopt or false.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace devserver::crypto {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kBase32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// The buffer fits the largest digest and OpenSSL reports the length really used: 32 bytes for
// SHA-256, 20 for SHA-1.
std::string hmac(const EVP_MD *md, std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
              data.size(), out.data(), &length))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<const char *>(out.data()), length);
}

std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    // A failure throws, so that zero bytes are never handed out as random ones. A count of zero
    // skips the call and gives an empty string.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

std::string randomToken(std::size_t bytes) { return base64UrlEncode(randomBytes(bytes)); }

std::string toHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes must be taken as unsigned: as a negative char, 0xAF would index outside the
    // digits. Here it gives 10 and 15, so "af".
    for (unsigned char c : bytes) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0x0f];
    }
    return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
    // An odd length cannot be whole bytes and is refused; empty input gives an empty string, not
    // nullopt.
    if (hex.size() % 2 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

namespace {
// Packs bytes into characters of `width` bits each, without padding.
std::string encodeBits(std::string_view bytes, std::string_view alphabet, int width) {
    const std::uint32_t mask = (1u << width) - 1;
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Older bits shifted out at the top have already been written, so the buffer needs no
        // clearing. Fewer than `width` bits are pending when a byte is added.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= width) {
            bits -= width;
            out += alphabet[(buffer >> bits) & mask];
        }
    }
    // The last bits are moved up and filled with zeros. With width 6 the byte 0x41 first gives 16
    // and leaves the two bits 01, which become 010000, again 16: "QQ".
    if (bits > 0) out += alphabet[(buffer << (width - bits)) & mask];
    return out;
}
} // namespace

std::string base64UrlEncode(std::string_view bytes) { return encodeBits(bytes, kBase64Url, 6); }

// Strict decoding, so that one byte string has just one accepted text. "QQ" gives 0x41 with four
// zero bits left, while "QR" leaves 0001 and is refused, as is a single character with its six
// bits. Padding with '=' is not in the alphabet and is refused too.
std::optional<std::string> base64UrlDecode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        auto pos = kBase64Url.find(c);
        if (pos == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    // Leftover bits must be zero padding of the last character, never a sixth of a byte.
    if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string base32Encode(std::string_view bytes) { return encodeBits(bytes, kBase32, 5); }

// Separators are skipped wherever they stand. Bits at the end that do not fill a byte are dropped
// unchecked, unlike in base64UrlDecode; 16 characters hold 80 bits and give exactly 10 bytes.
std::optional<std::string> base32Decode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '=' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        auto pos = kBase32.find(c);
        if (pos == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(pos);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

std::string sha256(std::string_view data) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> out{};
    SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), out.data());
    return std::string(reinterpret_cast<const char *>(out.data()), out.size());
}

std::string hmacSha256(std::string_view key, std::string_view data) { return hmac(EVP_sha256(), key, data); }

std::string hmacSha1(std::string_view key, std::string_view data) { return hmac(EVP_sha1(), key, data); }

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Different lengths return early, so only the content is hidden by the timing, not the length.
    // The callers in this file compare values of fixed length.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A fresh salt makes equal passwords hash differently. The iteration count is stored with the
// hash, so changing it for new passwords leaves old hashes verifiable.
std::string hashPassword(std::string_view password, int iterations) {
    const std::string salt = randomBytes(kSaltBytes);
    return "pbkdf2_sha256$" + std::to_string(iterations) + "$" + base64UrlEncode(salt) + "$" +
           base64UrlEncode(pbkdf2(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    // pbkdf2_sha256$iterations$salt$hash
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        // Splitting on '$' is unambiguous because the base64url alphabet does not contain it.
        // Empty parts are kept and count towards the four.
        auto pos = stored.find('$', start);
        parts.push_back(stored.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2_sha256") return false;
    int iterations = 0;
    for (char c : parts[1]) {
        // The limit is tested before multiplying: at most 100,000,000 * 10 + 9 is reached, which
        // still fits a 32-bit int. An empty part leaves 0 and is refused below.
        if (c < '0' || c > '9' || iterations > 100'000'000) return false;
        iterations = iterations * 10 + (c - '0');
    }
    auto salt = base64UrlDecode(parts[2]);
    auto expected = base64UrlDecode(parts[3]);
    // Checked before the costly derivation; the hash must have the length that pbkdf2 produces.
    if (iterations < 1 || !salt || !expected || expected->size() != kHashBytes) return false;
    return constantTimeEquals(pbkdf2(password, *salt, iterations), *expected);
}

std::string hotp(std::string_view key, std::uint64_t counter) {
    std::string message(8, '\0');
    // The counter is written with its most significant byte first, so the loop fills the message
    // from the end.
    for (int i = 7; i >= 0; --i) {
        message[static_cast<std::size_t>(i)] = static_cast<char>(counter & 0xff);
        counter >>= 8;
    }
    const std::string mac = hmacSha1(key, message);
    // The low four bits of the last byte choose where to read. The offset is at most 15, so the
    // four bytes end at index 18 at the latest, within the 20 of SHA-1.
    const auto offset = static_cast<std::size_t>(mac.back() & 0x0f);
    // Clearing the top bit leaves a 31-bit number. The other masks undo sign extension where char
    // is signed.
    const std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7f) << 24) |
                                 (static_cast<std::uint32_t>(mac[offset + 1] & 0xff) << 16) |
                                 (static_cast<std::uint32_t>(mac[offset + 2] & 0xff) << 8) |
                                 static_cast<std::uint32_t>(mac[offset + 3] & 0xff);
    char digits[7];
    // Leading zeros are part of the code: a remainder of 42 becomes "000042".
    std::snprintf(digits, sizeof digits, "%06u", binary % 1000000u);
    return digits;
}

bool totpMatches(std::string_view key, std::string_view code, std::int64_t unixSeconds) {
    if (code.size() != 6 || unixSeconds < 0) return false;
    const auto step = static_cast<std::uint64_t>(unixSeconds / 30);
    bool matched = false;
    // Check all three steps so the time taken does not tell which one matched.
    for (std::uint64_t s : {step - 1, step, step + 1}) {
        // In the first 30 seconds step is 0 and step - 1 wraps round to the largest value, which
        // stands for no step. At 59 seconds step is 1, and 0, 1 and 2 are tried.
        if (s == static_cast<std::uint64_t>(-1)) continue;
        // The comparison stands left of || so that it still runs after a match.
        matched = constantTimeEquals(hotp(key, s), code) || matched;
    }
    return matched;
}

} // namespace devserver::crypto
