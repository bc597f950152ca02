/*
 * Holds the state the route handlers share, namely the database, the signing key and the
 * configuration, and the operations on it: access tokens, e-mail tokens, outgoing mail and
 * recovery codes. An access token is valid only while its signature, its expiry and its row in the
 * sessions table all agree, so revoking the row ends it early. Methods ending in Locked expect the
 * caller to hold the database lock, whereas authenticate and storedSigningKey take it themselves.
 * E-mail tokens and recovery codes are looked up by their SHA-256 hash.
 */
#include "backend.h"

#include "crypto.h"
#include "messages.h"

#include <httplib.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <stdexcept>

namespace devserver {

namespace {

// Serves both as the length of a generated key and as the minimum for a configured one.
constexpr std::size_t kSigningKeyBytes = 32;

} // namespace

// Brings a typed code to the one form that is hashed: "AB2CD-ef3gh" and "ab2cd ef3gh" both become
// "ab2cdef3gh". The result can be empty.
std::string normalizeRecoveryCode(std::string_view code) {
    std::string out;
    for (char c : code) {
        if (c == '-' || c == ' ') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// 8 random bytes give 13 base32 characters, of which 10 are kept. At 5 bits each that leaves 50
// random bits, shown as two groups of five.
std::string newRecoveryCode() {
    std::string raw = crypto::base32Encode(crypto::randomBytes(8)).substr(0, 10);
    for (auto &c : raw) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return raw.substr(0, 5) + "-" + raw.substr(5);
}

// The order matters: the clock must be set before now() is used, the database opened before the
// stored key is read, and the length check covers a configured and a stored key alike.
Backend::Backend(Config c) : config(std::move(c)) {
    if (!config.clock) config.clock = systemClockMicros;
    db = std::make_unique<Database>(config.dbPath);
    signingKey = config.signingKey ? *config.signingKey : storedSigningKey();
    if (signingKey.size() < kSigningKeyBytes) throw std::runtime_error("the signing key must be at least 32 bytes");
    // Uses the same iteration count as real passwords, so checking against it costs login the same
    // time.
    dummyHash = crypto::hashPassword("not a password of anyone", config.passwordIterations);
}

// The first start creates the key and later starts read it back, so tokens stay valid across
// restarts. It is kept as hex because the raw bytes are not text.
std::string Backend::storedSigningKey() {
    auto guard = db->lock();
    return db->transaction([&] {
        auto select = db->prepare("SELECT value FROM meta WHERE key = 'signing_key'");
        if (select.step()) {
            auto key = crypto::fromHex(select.text(0));
            // Stops the start and does not make a new key, which would invalidate every token
            // issued so far.
            if (!key) throw std::runtime_error("the stored signing key is damaged");
            return *key;
        }
        std::string key = crypto::randomBytes(kSigningKeyBytes);
        db->prepare("INSERT INTO meta(key, value) VALUES ('signing_key', ?)").bind(1, crypto::toHex(key)).run();
        return key;
    });
}

// A wildcard listen address is no usable link target, so it becomes the loopback address. IPv6
// hosts need brackets to set them apart from the port: "::" turns into "[::1]".
std::string Backend::linkBase() const {
    std::string host = config.host;
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port);
}

// The caller must hold the lock. A user who no longer exists is answered with 401, since the id
// comes from an accepted token.
json Backend::userJsonLocked(std::int64_t userId) {
    auto select = db->prepare("SELECT id, email, full_name, avatar_url, two_factor_enabled, created_at "
                              "FROM users WHERE id = ?");
    select.bind(1, userId);
    if (!select.step()) raise(401, text::kInvalidToken);
    json avatar = nullptr;
    if (auto url = select.optionalText(3)) avatar = *url;
    return {{"id", select.integer(0)},
            {"email", select.text(1)},
            {"full_name", select.text(2)},
            {"avatar_url", avatar},
            {"two_factor_enabled", select.integer(4) != 0},
            {"created_at", isoTime(select.integer(5))}};
}

// Signs the encoded header and payload joined by a dot, exactly the text authenticate checks
// again. issued is in seconds, and sub is written as a string because authenticate rejects a
// number there.
std::string Backend::issueToken(std::int64_t userId, const std::string &sessionId, std::int64_t issued) {
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const json claims = {{"sub", std::to_string(userId)},
                         {"sid", sessionId},
                         {"iat", issued},
                         {"exp", issued + config.tokenTtlSeconds}};
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    const std::string signature = crypto::base64UrlEncode(crypto::hmacSha256(signingKey, header + "." + payload));
    return header + "." + payload + "." + signature;
}

Caller Backend::authenticate(const httplib::Request &req) {
    const std::string header = req.get_header_value("Authorization");
    if (header.size() < 7 || strncasecmp(header.c_str(), "Bearer ", 7) != 0) raise(401, text::kMissingToken);
    const std::string token = trim(header.substr(7));
    auto firstDot = token.find('.');
    // Exactly two dots are required. A missing first dot is passed on as npos, because npos + 1
    // would wrap to 0 and search from the start.
    auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos)
        raise(401, text::kInvalidToken);
    const std::string signedPart = token.substr(0, secondDot);
    auto signature = crypto::base64UrlDecode(token.substr(secondDot + 1));
    // The signature is checked before header or payload are decoded, so claims are read only from
    // text signed with our key. The comparison takes the same time wherever the first difference
    // lies, and so gives no hint for guessing.
    if (!signature || !crypto::constantTimeEquals(*signature, crypto::hmacSha256(signingKey, signedPart)))
        raise(401, text::kInvalidToken);
    auto headerText = crypto::base64UrlDecode(token.substr(0, firstDot));
    auto payloadText = crypto::base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!headerText || !payloadText) raise(401, text::kInvalidToken);
    json head = json::parse(*headerText, nullptr, false);
    json claims = json::parse(*payloadText, nullptr, false);
    if (!head.is_object() || head.value("alg", "") != "HS256" || !claims.is_object()) raise(401, text::kInvalidToken);
    auto exp = claims.find("exp");
    auto sub = claims.find("sub");
    auto sid = claims.find("sid");
    if (exp == claims.end() || !exp->is_number_integer() || sub == claims.end() || !sub->is_string() ||
        sid == claims.end() || !sid->is_string())
        raise(401, text::kInvalidToken);
    // The second named by exp already counts as expired: with exp 4600 the token works through
    // 4599.
    if (now() / kSecond >= exp->get<std::int64_t>()) raise(401, text::kInvalidToken);
    char *end = nullptr;
    const std::string subject = sub->get<std::string>();
    // strtoll stops at the first character that is not a digit, so "12x" leaves end on the x and
    // is refused.
    const long long userId = std::strtoll(subject.c_str(), &end, 10);
    if (subject.empty() || *end != '\0') raise(401, text::kInvalidToken);

    Caller caller{userId, sid->get<std::string>()};
    auto guard = db->lock();
    // One statement both checks the session and records its use. It changes a row only if the
    // session exists, belongs to this user and is not revoked, and the lock is held until
    // changes() is read, so another request's statement cannot alter the count.
    auto touch = db->prepare("UPDATE sessions SET last_seen = ? WHERE id = ? AND user_id = ? AND revoked_at IS NULL");
    touch.bind(1, now()).bind(2, caller.sessionId).bind(3, caller.userId).run();
    if (db->changes() != 1) raise(401, text::kInvalidToken);
    return caller;
}

// The plain token is returned for the link and only its hash is stored, so the table's contents
// cannot be used to open links. lifetime is in the unit of now().
std::string Backend::createEmailTokenLocked(std::int64_t userId, const std::string &purpose,
                                            const std::optional<std::string> &newEmail, std::int64_t lifetime) {
    const std::string token = crypto::randomToken(32);
    db->prepare("INSERT INTO email_tokens(token_hash, user_id, purpose, new_email, expires_at) "
                "VALUES (?,?,?,?,?)")
        .bind(1, crypto::toHex(crypto::sha256(token)))
        .bind(2, userId)
        .bind(3, purpose)
        .bind(4, newEmail)
        .bind(5, now() + lifetime)
        .run();
    return token;
}

// Finds a token without using it up; consumeEmailTokenLocked does that, and both belong under one
// lock so a link cannot be used twice. The purpose must match, so a reset token does not pass as a
// confirmation.
std::optional<EmailToken> Backend::findEmailTokenLocked(const std::string &token, const std::string &purpose) {
    if (token.empty()) return std::nullopt;
    auto select = db->prepare("SELECT user_id, new_email FROM email_tokens WHERE token_hash = ? AND purpose = ? "
                              "AND used_at IS NULL AND expires_at > ?");
    select.bind(1, crypto::toHex(crypto::sha256(token))).bind(2, purpose).bind(3, now());
    if (!select.step()) return std::nullopt;
    return EmailToken{select.integer(0), select.optionalText(1)};
}

void Backend::consumeEmailTokenLocked(const std::string &token) {
    db->prepare("UPDATE email_tokens SET used_at = ? WHERE token_hash = ?")
        .bind(1, now())
        .bind(2, crypto::toHex(crypto::sha256(token)))
        .run();
}

// Delivery means a row in the outbox table, plus a copy on the console stream if one is
// configured.
void Backend::sendMailLocked(const std::string &to, const std::string &subject, const std::string &body,
                             const std::string &link) {
    db->prepare("INSERT INTO outbox(recipient, subject, body, link, created_at) VALUES (?,?,?,?,?)")
        .bind(1, to)
        .bind(2, subject)
        .bind(3, body)
        .bind(4, link)
        .bind(5, now())
        .run();
    if (config.console) {
        // Taken while the caller holds the database lock, so code holding consoleMutex must not
        // wait for the database, or the two could block each other.
        std::lock_guard<std::mutex> consoleGuard(consoleMutex);
        *config.console << "---- outbox: e-mail to " << to << "\nSubject: " << subject << "\n\n"
                        << body << "\n----" << std::endl;
    }
}

bool Backend::consumeRecoveryCodeLocked(std::int64_t userId, const std::string &code) {
    const std::string normalized = normalizeRecoveryCode(code);
    // Input such as "--" has nothing left after normalizing and is refused without a query.
    if (normalized.empty()) return false;
    db->prepare("UPDATE recovery_codes SET used_at = ? WHERE user_id = ? AND code_hash = ? "
                "AND used_at IS NULL")
        .bind(1, now())
        .bind(2, userId)
        .bind(3, crypto::toHex(crypto::sha256(normalized)))
        .run();
    // The used_at condition lets a code match once; a repeated or unknown code changes no row and
    // gives false.
    return db->changes() >= 1;
}

} // namespace devserver
