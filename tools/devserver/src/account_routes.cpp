/*
 * Serves the routes by which a signed-in user changes their own name, password or e-mail address.
 * Each handler first authenticates the caller, then parses and checks the body, and only then
 * takes the database lock for its own statements. The order matters because authenticate and the
 * password check take that lock themselves. Changing the password or the address also requires the
 * present password, while changing the name does not.
 */
#include "routes.h"

#include "backend.h"
#include "crypto.h"
#include "field_check.h"
#include "messages.h"

#include <httplib.h>
#include <strings.h>

namespace devserver {

namespace {

// Checks the caller's present password outside the lock; 400, not 401, so that a
// mistyped password does not end the client's session.
void requirePresentPassword(Backend &backend, std::int64_t userId, const std::string &password) {
    std::string hash;
    {
        auto guard = backend.db->lock();
        auto select = backend.db->prepare("SELECT password_hash FROM users WHERE id = ?");
        select.bind(1, userId);
        // The token was accepted a moment ago, but the lock has been released since, so the user
        // row is looked up afresh and its absence is answered like a bad token.
        if (!select.step()) raise(401, text::kInvalidToken);
        hash = select.text(0);
    }
    if (!crypto::verifyPassword(password, hash))
        raise(400, text::kCurrentPasswordWrong, {{"errors", {{"current_password", text::kCurrentPasswordWrong}}}});
}

Reply updateMe(Backend &backend, const httplib::Request &req) {
    const Caller caller = backend.authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto fullName = check.name("full_name");
    // The optional field values are dereferenced below without a test, so this call has to come
    // first and must not return while a field is rejected.
    check.done();
    auto guard = backend.db->lock();
    backend.db->prepare("UPDATE users SET full_name = ? WHERE id = ?").bind(1, *fullName).bind(2, caller.userId).run();
    return Reply{200, backend.userJsonLocked(caller.userId)};
}

Reply changePassword(Backend &backend, const httplib::Request &req) {
    const Caller caller = backend.authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto current = check.presentPassword("current_password");
    auto next = check.newPassword("new_password");
    check.done();
    requirePresentPassword(backend, caller.userId, *current);
    // Hashed before the lock is taken, so that other requests do not wait for the slow
    // computation.
    const std::string hash = crypto::hashPassword(*next, backend.config.passwordIterations);
    auto guard = backend.db->lock();
    backend.db->prepare("UPDATE users SET password_hash = ? WHERE id = ?").bind(1, hash).bind(2, caller.userId).run();
    return Reply{200, {{"message", text::kPasswordChanged}}};
}

Reply changeEmail(Backend &backend, const httplib::Request &req) {
    Database &db = *backend.db;
    const Caller caller = backend.authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto newEmail = check.email("new_email");
    auto current = check.presentPassword("current_password");
    check.done();
    requirePresentPassword(backend, caller.userId, *current);

    auto guard = db.lock();
    // The checks, the token row and the mail share one transaction. The user's address itself
    // stays unchanged here; the new one is only stored with the token.
    return db.transaction([&] {
        auto self = db.prepare("SELECT email, full_name FROM users WHERE id = ?");
        self.bind(1, caller.userId);
        if (!self.step()) raise(401, text::kInvalidToken);
        if (strcasecmp(self.text(0).c_str(), newEmail->c_str()) == 0)
            raise(400, text::kSameEmail, {{"errors", {{"new_email", text::kSameEmail}}}});
        auto other = db.prepare("SELECT 1 FROM users WHERE email = ?");
        other.bind(1, *newEmail);
        if (other.step()) raise(409, text::kEmailTakenField, {{"errors", {{"new_email", text::kEmailTakenField}}}});
        const std::string link =
            backend.linkBase() + "/auth/confirm-email?token=" +
            backend.createEmailTokenLocked(caller.userId, "change_email", *newEmail, kConfirmLinkLifetime);
        // Sent to the new address, so only someone who can read that mailbox gets the link.
        backend.sendMailLocked(*newEmail, "Erősítsd meg az új email címed",
                               "Szia " + self.text(1) +
                                   "!\n\nA VeltrinCRM-fiókod email címét erre a címre kérted módosítani. "
                                   "A módosítás a link megnyitásával lép életbe:\n" +
                                   link + "\n\nA link 24 óráig érvényes.",
                               link);
        return Reply{200, {{"message", text::kEmailChangeSent}}};
    });
}

} // namespace

// The handlers keep a reference to backend, so it must outlive the server they are registered on.
void addAccountRoutes(httplib::Server &http, Backend &backend) {
    http.Patch("/users/me", jsonRoute([&backend](const auto &req) { return updateMe(backend, req); }));
    http.Post("/auth/change-password", jsonRoute([&backend](const auto &req) { return changePassword(backend, req); }));
    http.Post("/auth/change-email", jsonRoute([&backend](const auto &req) { return changeEmail(backend, req); }));
}

} // namespace devserver
