/*
 * Switches two-factor sign-in on and off for the authenticated user. Setup stores a pending
 * secret, which takes effect only when enable receives a code that matches it; enable then also
 * issues the recovery codes. Disable accepts a current code or a recovery code and clears both
 * secrets and the remaining recovery codes. Every handler reads the user's state and changes it
 * under one hold of the database lock, so another request cannot slip in between.
 */
#include "routes.h"

#include "backend.h"
#include "crypto.h"
#include "field_check.h"
#include "messages.h"

#include <httplib.h>

namespace devserver {

namespace {

constexpr int kRecoveryCodeCount = 10;

Reply twoFactorSetup(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const Caller caller = backend.authenticate(req);
    auto guard = db.lock();
    auto select = db.prepare("SELECT email, two_factor_enabled FROM users WHERE id = ?");
    select.bind(1, caller.userId);
    if (!select.step()) raise(401, text::kInvalidToken);
    if (select.integer(1) != 0) raise(400, text::kTwoFactorAlreadyOn);
    const std::string email = select.text(0);
    // 20 random bytes are 160 bits, which make 32 base32 characters without padding.
    const std::string secret = crypto::base32Encode(crypto::randomBytes(20));
    // Calling setup again replaces the pending secret, so codes from an earlier, unconfirmed setup
    // no longer match. The two_factor_enabled flag is untouched here.
    db.prepare("UPDATE users SET totp_pending_secret = ? WHERE id = ?").bind(1, secret).bind(2, caller.userId).run();
    const std::string uri = "otpauth://totp/VeltrinCRM:" + percentEncode(email, "@+") + "?secret=" + secret +
                            "&issuer=VeltrinCRM&algorithm=SHA1&digits=6&period=30";
    return Reply{200, {{"secret", secret}, {"otpauth_uri", uri}}};
}

Reply twoFactorEnable(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const Caller caller = backend.authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto code = check.sixDigitCode("code");
    // The code is dereferenced further down without a test, which relies on done() not returning
    // when the field was missing or malformed.
    check.done();
    auto guard = db.lock();
    return db.transaction([&] {
        auto select = db.prepare("SELECT two_factor_enabled, totp_pending_secret FROM users WHERE id = ?");
        select.bind(1, caller.userId);
        if (!select.step()) raise(401, text::kInvalidToken);
        if (select.integer(0) != 0) raise(400, text::kTwoFactorAlreadyOn);
        auto pending = select.optionalText(1);
        if (!pending) raise(400, text::kNoPendingSetup);
        auto secret = crypto::base32Decode(*pending);
        // The clock counts microseconds while TOTP works in seconds, hence the division. The test
        // of secret comes first because an undecodable value must not be dereferenced.
        if (!secret || !crypto::totpMatches(*secret, *code, backend.now() / kSecond))
            raise(400, text::kCodeWrong, {{"errors", {{"code", text::kCodeWrong}}}});
        // SQL evaluates the right-hand sides against the old row, so totp_secret receives the
        // pending value even though the same statement clears it.
        db.prepare("UPDATE users SET two_factor_enabled = 1, totp_secret = totp_pending_secret, "
                   "totp_pending_secret = NULL WHERE id = ?")
            .bind(1, caller.userId)
            .run();
        // Codes left from an earlier activation must not work alongside the new set.
        db.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, caller.userId).run();
        json codes = json::array();
        for (int i = 0; i < kRecoveryCodeCount; ++i) {
            const std::string recovery = newRecoveryCode();
            // Only the hash is stored, so this answer is the one chance to show the codes. Hashing
            // the normalised form means a code entered later has to be normalised the same way to
            // match.
            db.prepare("INSERT INTO recovery_codes(user_id, code_hash) VALUES (?, ?)")
                .bind(1, caller.userId)
                .bind(2, crypto::toHex(crypto::sha256(normalizeRecoveryCode(recovery))))
                .run();
            codes.push_back(recovery);
        }
        return Reply{200,
                     {{"message", text::kTwoFactorEnabled}, {"two_factor_enabled", true}, {"recovery_codes", codes}}};
    });
}

Reply twoFactorDisable(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const Caller caller = backend.authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    // Read as plain text, not as six digits, because a recovery code is accepted here too.
    auto code = check.text("code", text::kCodeFormat);
    check.done();
    const std::string given = trim(*code);
    auto guard = db.lock();
    return db.transaction([&] {
        auto select = db.prepare("SELECT two_factor_enabled, totp_secret FROM users WHERE id = ?");
        select.bind(1, caller.userId);
        if (!select.step()) raise(401, text::kInvalidToken);
        if (select.integer(0) == 0) raise(400, text::kTwoFactorOff);
        auto secret = crypto::base32Decode(select.text(1));
        // A lost authenticator can be switched off with one of the recovery codes.
        bool ok = secret && crypto::totpMatches(*secret, given, backend.now() / kSecond);
        // Six characters are taken for an authenticator code, so a mistyped one is refused without
        // trying the recovery codes. Any other length goes to the recovery lookup, which runs
        // under the lock already held here.
        if (!ok && given.size() != 6) ok = backend.consumeRecoveryCodeLocked(caller.userId, given);
        if (!ok) raise(400, text::kCodeWrong, {{"errors", {{"code", text::kCodeWrong}}}});
        db.prepare("UPDATE users SET two_factor_enabled = 0, totp_secret = NULL, "
                   "totp_pending_secret = NULL WHERE id = ?")
            .bind(1, caller.userId)
            .run();
        // The remaining recovery codes go as well, whichever kind of code was given, so that none
        // outlives the secret it stood in for.
        db.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, caller.userId).run();
        return Reply{200, {{"message", text::kTwoFactorDisabled}, {"two_factor_enabled", false}}};
    });
}

} // namespace

// The handlers keep a reference to backend, which therefore has to outlive the server.
void addTwoFactorRoutes(httplib::Server &http, Backend &backend) {
    http.Post("/auth/2fa/setup", jsonRoute([&backend](const auto &req) { return twoFactorSetup(backend, req); }));
    http.Post("/auth/2fa/enable", jsonRoute([&backend](const auto &req) { return twoFactorEnable(backend, req); }));
    http.Post("/auth/2fa/disable", jsonRoute([&backend](const auto &req) { return twoFactorDisable(backend, req); }));
}

} // namespace devserver
