#pragma once
// What every route shares: the configuration, the database and the helpers on
// users, tokens, e-mail links and recovery codes. Methods named ...Locked expect
// the caller to hold the database lock.

#include "database.h"
#include "http_reply.h"
#include "server.h"
#include "text_encoding.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Request;
} // namespace httplib

namespace devserver {

inline constexpr std::int64_t kConfirmLinkLifetime = 24 * 3600 * kSecond;
inline constexpr std::int64_t kResetLinkLifetime = 3600 * kSecond;

std::string normalizeRecoveryCode(std::string_view code);
// Ten base32 characters (50 bits), shown as two groups of five.
std::string newRecoveryCode();

struct Caller {
    std::int64_t userId;
    std::string sessionId;
};

struct EmailToken {
    std::int64_t userId;
    std::optional<std::string> newEmail;
};

struct Backend {
    explicit Backend(Config c);

    Config config;
    std::unique_ptr<Database> db;
    std::string signingKey;
    std::string dummyHash; // verified against when the address is unknown, so timing tells nothing
    std::mutex consoleMutex;
    int port = 0;

    std::int64_t now() const { return config.clock(); }
    // Where the e-mailed links point: this server, as a client on this machine reaches it.
    std::string linkBase() const;

    json userJsonLocked(std::int64_t userId);
    std::string issueToken(std::int64_t userId, const std::string &sessionId, std::int64_t issued);
    // Accepts only a well-signed, unexpired token whose session is still open.
    Caller authenticate(const httplib::Request &req);

    std::string createEmailTokenLocked(std::int64_t userId, const std::string &purpose,
                                       const std::optional<std::string> &newEmail, std::int64_t lifetime);
    std::optional<EmailToken> findEmailTokenLocked(const std::string &token, const std::string &purpose);
    void consumeEmailTokenLocked(const std::string &token);
    void sendMailLocked(const std::string &to, const std::string &subject, const std::string &body,
                        const std::string &link);
    bool consumeRecoveryCodeLocked(std::int64_t userId, const std::string &code);

private:
    std::string storedSigningKey();
};

} // namespace devserver
