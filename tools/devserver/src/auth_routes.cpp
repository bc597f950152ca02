/*
 * Serves sign-in, registration, the request for a password reset link and the caller's own
 * profile. Handlers check the body first and then work on the database under its lock, but slow
 * password hashing is kept outside it. Sign-in therefore takes the lock in separate stretches: one
 * to record the attempt and copy the account, one to check the second factor and create the
 * session. Registration and reset requests leave a one-time token and a mail in the database,
 * written in one transaction.
 */
#include "routes.h"

#include "backend.h"
#include "crypto.h"
#include "field_check.h"
#include "messages.h"

#include <httplib.h>

namespace devserver {

namespace {

// In the unit of Backend::now(), so it can be subtracted from stored times directly; it spans 900
// seconds.
constexpr std::int64_t kFailureWindow = 15 * 60 * kSecond;
// Ten rows within the window block the next attempt. Attempts still being checked have a row too
// and count.
constexpr int kMaxFailures = 10;

// The caller must hold the database lock. expiresAt is in the unit of Backend::now(), not in
// seconds. The returned id goes into the token's sid claim, by which authenticate finds this row
// again.
std::string createSessionLocked(Backend &backend, std::int64_t userId, const httplib::Request &req, const json &body,
                                std::int64_t expiresAt) {
    json deviceData = json::object();
    if (auto it = body.find("device_data"); it != body.end() && it->is_object()) deviceData = *it;
    // The device headers come first; the body's device_data fills what they lack.
    auto field = [&](const char *headerName, const char *key) {
        std::string value = req.get_header_value(headerName);
        if (value.empty()) {
            auto it = deviceData.find(key);
            if (it != deviceData.end() && it->is_string()) value = it->get<std::string>();
        }
        return deviceValue(value);
    };
    std::string ip;
    if (auto it = body.find("ip_address"); it != body.end() && it->is_string())
        ip = deviceValue(it->get<std::string>());
    // An absent, placeholder or overlong address from the body is replaced by the address of the
    // connection.
    if (ip.empty() || ip == "unknown" || ip == "0.0.0.0" || ip.size() > 64) ip = req.remote_addr;

    const std::string id = crypto::randomToken(16);
    // One reading serves both created_at and last_seen, so a new session starts with the two
    // equal.
    const std::int64_t at = backend.now();
    backend.db
        ->prepare("INSERT INTO sessions(id, user_id, device, platform, os_version, app_version, "
                  "device_id, ip_address, created_at, last_seen, expires_at) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?)")
        .bind(1, id)
        .bind(2, userId)
        .bind(3, field("X-Device-Model", "model"))
        .bind(4, field("X-Device-Platform", "platform"))
        .bind(5, field("X-OS-Version", "os_version"))
        .bind(6, field("X-App-Version", "app_version"))
        .bind(7, field("X-Device-Id", "device_id"))
        .bind(8, ip)
        .bind(9, at)
        .bind(10, at)
        .bind(11, expiresAt)
        .run();
    return id;
}

Reply login(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const json body = parseObject(req);
    FieldCheck check(body);
    auto emailValue = check.text("email", text::kEmailMissing);
    auto password = check.presentPassword("password");
    auto otpCode = check.optionalText("otp_code");
    auto recoveryCode = check.optionalText("recovery_code");
    // An address made only of spaces becomes empty here and is reported as missing, before it can
    // reach the attempt table.
    std::string email = emailValue ? trim(*emailValue) : std::string();
    if (emailValue && email.empty()) check.add("email", text::kEmailMissing, "missing");
    check.done();

    // A copy of the user row, so the password can be checked after the lock is released.
    struct Account {
        std::int64_t id = 0;
        std::string passwordHash;
        bool verified = false;
        bool twoFactor = false;
        std::string secret;
    };
    std::optional<Account> account;
    std::int64_t attemptId = 0;
    {
        auto guard = db.lock();
        const std::int64_t windowStart = backend.now() - kFailureWindow;
        // Clears expired attempts of every address, not just this one, which keeps the table from
        // growing.
        db.prepare("DELETE FROM login_failures WHERE at <= ?").bind(1, windowStart).run();
        auto count = db.prepare("SELECT COUNT(*), MIN(at) FROM login_failures WHERE email = ? AND at > ?");
        count.bind(1, email).bind(2, windowStart);
        count.step();
        if (count.integer(0) >= kMaxFailures) {
            // The block lifts when the oldest counted attempt leaves the window. If that one is
            // 300 seconds old, 600 remain and the answer says 601; the added second makes up for
            // the division rounding down.
            const std::int64_t wait = (count.integer(1) + kFailureWindow - backend.now()) / kSecond + 1;
            throw HttpError{429, {{"detail", text::kTooManyAttempts}}, std::to_string(wait)};
        }
        // The attempt counts as failed until it proves otherwise, so parallel guesses
        // cannot slip past the limit while the password is being checked.
        db.prepare("INSERT INTO login_failures(email, at) VALUES (?, ?)").bind(1, email).bind(2, backend.now()).run();
        // Read under the same lock as the insert, before another request can add a row and change
        // the last id.
        attemptId = db.lastInsertId();
        auto select = db.prepare("SELECT id, password_hash, email_verified, two_factor_enabled, totp_secret "
                                 "FROM users WHERE email = ?");
        select.bind(1, email);
        if (select.step())
            account = Account{select.integer(0), select.text(1), select.integer(2) != 0, select.integer(3) != 0,
                              select.text(4)};
    }
    // Takes the lock itself, so it is meant for the stretch where login holds none. The two-factor
    // branch below already holds it and runs the same DELETE directly.
    auto forgiveAttempt = [&] {
        auto guard = db.lock();
        db.prepare("DELETE FROM login_failures WHERE id = ?").bind(1, attemptId).run();
    };

    // For an unknown address the dummy hash is checked, so the answer takes about as long as for a
    // real account and does not reveal which addresses exist. The has_value test then refuses even
    // a password that matches the dummy.
    const bool passwordOk =
        crypto::verifyPassword(*password, account ? account->passwordHash : backend.dummyHash) && account.has_value();
    if (!passwordOk) raise(401, text::kBadCredentials);
    // Reached only with the right password, so a stranger guessing does not learn that the account
    // is unconfirmed.
    if (!account->verified) {
        forgiveAttempt();
        raise(403, text::kNotConfirmed);
    }

    auto guard = db.lock();
    if (account->twoFactor) {
        const std::string otp = otpCode ? trim(*otpCode) : std::string();
        const std::string recovery = recoveryCode ? trim(*recoveryCode) : std::string();
        // First half of a two-step sign-in: the password was right and the client still has to ask
        // for a code. The attempt is removed, so this normal step does not use up the limit.
        if (otp.empty() && recovery.empty()) {
            db.prepare("DELETE FROM login_failures WHERE id = ?").bind(1, attemptId).run();
            raise(401, text::kTwoFactorRequired, {{"two_factor_required", true}});
        }
        auto secret = crypto::base32Decode(account->secret);
        // The one-time code is tried first and the recovery code only if that fails, so a valid
        // one-time code does not use up a recovery code. When both fail, the attempt row stays,
        // and guesses at codes run into the same limit as guesses at passwords.
        bool ok = !otp.empty() && secret && crypto::totpMatches(*secret, otp, backend.now() / kSecond);
        if (!ok && !recovery.empty()) ok = backend.consumeRecoveryCodeLocked(account->id, recovery);
        if (!ok) raise(401, text::kTwoFactorInvalid, {{"two_factor_required", true}});
    }
    return db.transaction([&] {
        db.prepare("DELETE FROM login_failures WHERE email = ?").bind(1, email).run();
        // The session ends when its token does, so the list shows only usable ones.
        const std::int64_t ttl = backend.config.tokenTtlSeconds;
        // Whole seconds, as the token claims need. Issued at 1000 with a lifetime of 3600, the
        // token expires at 4600 and the session row at 4600 * kSecond, the same instant.
        const std::int64_t issued = backend.now() / kSecond;
        const std::string sessionId = createSessionLocked(backend, account->id, req, body, (issued + ttl) * kSecond);
        return Reply{200,
                     {{"access_token", backend.issueToken(account->id, sessionId, issued)},
                      {"token_type", "bearer"},
                      {"expires_in", ttl}}};
    });
}

Reply registerUser(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const json body = parseObject(req);
    FieldCheck check(body);
    auto email = check.email("email");
    auto fullName = check.name("full_name");
    auto password = check.newPassword("password");
    check.done();

    auto taken = [&] {
        return HttpError{409, {{"detail", text::kEmailTaken}, {"errors", {{"email", text::kEmailTakenField}}}}, {}};
    };
    {
        auto guard = db.lock();
        auto select = db.prepare("SELECT 1 FROM users WHERE email = ?");
        select.bind(1, *email);
        // An early exit that spares the hashing for a taken address; it does not settle the
        // matter, since the lock is released afterwards.
        if (select.step()) throw taken();
    }
    // Hashing is slow on purpose; keep it outside the database lock.
    const std::string hash = crypto::hashPassword(*password, backend.config.passwordIterations);

    auto guard = db.lock();
    return db.transaction([&] {
        // Another request may have registered the same address while this one was hashing. The
        // database constraint decides then, and the loser gets the same 409 as above.
        try {
            db.prepare("INSERT INTO users(email, full_name, password_hash, created_at) VALUES (?,?,?,?)")
                .bind(1, *email)
                .bind(2, *fullName)
                .bind(3, hash)
                .bind(4, backend.now())
                .run();
        } catch (const DatabaseError &e) {
            // SQLite keeps the primary code in the low byte of an extended one: 2067 for a unique
            // constraint & 0xff is 19, SQLITE_CONSTRAINT.
            if ((e.code() & 0xff) == SQLITE_CONSTRAINT) throw taken();
            throw;
        }
        // Must be read before the e-mail token is created, because that inserts a row of its own.
        const std::int64_t userId = db.lastInsertId();
        const std::string link = backend.linkBase() + "/auth/verify-email?token=" +
                                 backend.createEmailTokenLocked(userId, "verify", std::nullopt, kConfirmLinkLifetime);
        backend.sendMailLocked(*email, "Erősítsd meg az email címed",
                               "Szia " + *fullName +
                                   "!\n\nKöszönjük, hogy regisztráltál a VeltrinCRM-be. A fiókod "
                                   "aktiválásához nyisd meg ezt a linket:\n" +
                                   link + "\n\nA link 24 óráig érvényes.",
                               link);
        json user = backend.userJsonLocked(userId);
        user["message"] = text::kRegistered;
        // The answer carries the profile but no access token; signing in is refused with 403 until
        // the address is confirmed.
        return Reply{201, user};
    });
}

Reply forgotPassword(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const json body = parseObject(req);
    FieldCheck check(body);
    auto email = check.email("email");
    check.done();
    auto guard = db.lock();
    db.transaction([&] {
        auto select = db.prepare("SELECT id, email, full_name FROM users WHERE email = ?");
        select.bind(1, *email);
        // Leaves only the lambda, so an unknown address gets the same 200 and message as a known
        // one and the caller cannot tell them apart.
        if (!select.step()) return;
        const std::int64_t userId = select.integer(0);
        // The mail goes to the address as stored, not as typed in the request.
        const std::string address = select.text(1);
        const std::string name = select.text(2);
        const std::string link = backend.linkBase() + "/auth/reset-password?token=" +
                                 backend.createEmailTokenLocked(userId, "reset", std::nullopt, kResetLinkLifetime);
        backend.sendMailLocked(address, "Jelszó visszaállítása",
                               "Szia " + name + "!\n\nÚj jelszót ezen a linken állíthatsz be:\n" + link +
                                   "\n\nA link egy óráig érvényes. Ha nem te kérted, hagyd figyelmen "
                                   "kívül ezt a levelet.",
                               link);
    });
    return Reply{200, {{"message", text::kResetSent}}};
}

Reply me(Backend &backend, const httplib::Request &req) {
    // Comes before the lock because authenticate takes it on its own.
    const Caller caller = backend.authenticate(req);
    auto guard = backend.db->lock();
    return Reply{200, backend.userJsonLocked(caller.userId)};
}

} // namespace

// The lambdas hold backend by reference, so it has to live as long as the server.
void addAuthRoutes(httplib::Server &http, Backend &backend) {
    http.Post("/auth/login", jsonRoute([&backend](const auto &req) { return login(backend, req); }));
    http.Post("/auth/register", jsonRoute([&backend](const auto &req) { return registerUser(backend, req); }));
    http.Post("/auth/forgot-password", jsonRoute([&backend](const auto &req) { return forgotPassword(backend, req); }));
    http.Get("/auth/me", jsonRoute([&backend](const auto &req) { return me(backend, req); }));
}

} // namespace devserver
