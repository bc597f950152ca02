/*
 * Serves the HTML pages behind the links sent by email: confirming an address, confirming a
 * changed address and setting a new password. Each handler takes the token from the request, looks
 * it up for one purpose under the database lock, and answers 400 when it is not found. Changes run
 * in a transaction together with using up the token, so neither is stored without the other. The
 * password reset takes two requests, a GET that shows the form and a POST that checks and saves
 * it.
 */
#include "routes.h"

#include "backend.h"
#include "crypto.h"
#include "field_check.h"
#include "messages.h"

#include <httplib.h>

namespace devserver {

namespace {

// Escapes the title but inserts content as it is, because content is markup. Callers must pass
// each outside value in it through htmlEscape first.
std::string page(const std::string &title, const std::string &content) {
    return "<!DOCTYPE html>\n<html lang=\"hu\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           htmlEscape(title) +
           " – VeltrinCRM</title>"
           "<style>body{font-family:sans-serif;background:#f4f5fb;color:#1b1b23;margin:0}"
           "main{max-width:420px;margin:64px auto;background:#fff;border-radius:16px;"
           "padding:32px;box-shadow:0 4px 24px rgba(0,0,0,.08)}h1{font-size:22px;color:#4f5bd5}"
           "label{display:block;margin-top:16px;font-size:14px}input{width:100%;box-sizing:"
           "border-box;padding:10px;margin-top:6px;border:1px solid #ccd;border-radius:10px}"
           "button{margin-top:24px;width:100%;padding:12px;border:0;border-radius:10px;"
           "background:#4f5bd5;color:#fff;font-size:15px}.error{color:#e5484d}</style>"
           "</head><body><main><h1>" +
           htmlEscape(title) + "</h1>" + content + "</main></body></html>\n";
}

const char *const kConfirmLinkInvalid = "<p>A megerősítő link érvénytelen, lejárt "
                                        "vagy már felhasználták.</p>";
const char *const kResetLinkInvalid = "<p>A jelszó-visszaállító link érvénytelen, "
                                      "lejárt vagy már felhasználták.</p>";

// The token travels in a hidden field, so the POST can identify the link again. An empty error
// leaves out the error paragraph. The minlength attributes only help in the browser;
// resetPasswordSubmit makes the binding check.
std::string resetForm(const std::string &token, const std::string &error) {
    std::string content;
    if (!error.empty()) content += "<p class=\"error\">" + htmlEscape(error) + "</p>";
    content += "<form method=\"post\" action=\"/auth/reset-password\">"
               "<input type=\"hidden\" name=\"token\" value=\"" +
               htmlEscape(token) +
               "\">"
               "<label>Új jelszó<input type=\"password\" name=\"password\" minlength=\"8\" "
               "autocomplete=\"new-password\" required></label>"
               "<label>Új jelszó még egyszer<input type=\"password\" name=\"password_confirm\" "
               "minlength=\"8\" autocomplete=\"new-password\" required></label>"
               "<button type=\"submit\">Jelszó mentése</button></form>";
    return page("Új jelszó beállítása", content);
}

void verifyEmailPage(Backend &backend, const httplib::Request &req, httplib::Response &res) {
    Database &db = *backend.db;
    const std::string token = req.get_param_value("token");
    // Held until the handler returns, so no other request can use the token between the lookup and
    // the transaction.
    auto guard = db.lock();
    auto found = backend.findEmailTokenLocked(token, "verify");
    if (!found) {
        writeHtml(res, 400, page("Érvénytelen link", kConfirmLinkInvalid));
        return;
    }
    std::string email;
    db.transaction([&] {
        backend.consumeEmailTokenLocked(token);
        db.prepare("UPDATE users SET email_verified = 1 WHERE id = ?").bind(1, found->userId).run();
        auto select = db.prepare("SELECT email FROM users WHERE id = ?");
        select.bind(1, found->userId);
        // Read back only to be shown on the page; email stays empty if the user row is gone.
        if (select.step()) email = select.text(0);
    });
    writeHtml(res, 200,
              page("Email cím megerősítve", "<p>A(z) <strong>" + htmlEscape(email) +
                                                "</strong> címet megerősítettük. Most már bejelentkezhetsz "
                                                "az alkalmazásban.</p>"));
}

// Moves an account to the address stored with the token. The address may have been taken since the
// mail was sent, so it is checked again here, and the outcome is 400, 409 or 200.
void confirmEmailPage(Backend &backend, const httplib::Request &req, httplib::Response &res) {
    Database &db = *backend.db;
    const std::string token = req.get_param_value("token");
    auto guard = db.lock();
    auto found = backend.findEmailTokenLocked(token, "change_email");
    // A token without a new address has nothing to apply and is answered like an invalid link.
    if (!found || !found->newEmail) {
        writeHtml(res, 400, page("Érvénytelen link", kConfirmLinkInvalid));
        return;
    }
    bool changed = false;
    db.transaction([&] {
        backend.consumeEmailTokenLocked(token);
        // The user's own row is left out, so an account that already has this address does not
        // conflict with itself.
        auto other = db.prepare("SELECT 1 FROM users WHERE email = ? AND id <> ?");
        other.bind(1, *found->newEmail).bind(2, found->userId);
        // Leaves the lambda without throwing, so the transaction commits: the token is used up
        // although the address stays as it was. Say user 7 asked for an address that user 9 now
        // has: changed remains false and the page answers 409.
        if (other.step()) return;
        db.prepare("UPDATE users SET email = ?, email_verified = 1 WHERE id = ?")
            .bind(1, *found->newEmail)
            .bind(2, found->userId)
            .run();
        changed = true;
    });
    if (!changed) {
        writeHtml(res, 409,
                  page("Az email cím foglalt", "<p>A(z) <strong>" + htmlEscape(*found->newEmail) +
                                                   "</strong> címet időközben egy másik fiók használja.</p>"));
        return;
    }
    writeHtml(res, 200,
              page("Email cím módosítva",
                   "<p>A fiókod új email címe: <strong>" + htmlEscape(*found->newEmail) + "</strong>.</p>"));
}

// Only looks the token up and does not consume it, so opening or reloading the form leaves the
// link usable for the POST.
void resetPasswordForm(Backend &backend, const httplib::Request &req, httplib::Response &res) {
    const std::string token = req.get_param_value("token");
    auto guard = backend.db->lock();
    if (!backend.findEmailTokenLocked(token, "reset")) {
        writeHtml(res, 400, page("Érvénytelen link", kResetLinkInvalid));
        return;
    }
    writeHtml(res, 200, resetForm(token, ""));
}

// Works in three stages: check the link, check and hash the password without the lock, then look
// the link up again and save. The second lookup is needed because the lock is given up in between.
void resetPasswordSubmit(Backend &backend, const httplib::Request &req, httplib::Response &res) {
    Database &db = *backend.db;
    auto form = parseForm(req.body);
    const std::string token = form["token"];
    const std::string password = form["password"];
    const std::string confirm = form["password_confirm"];
    {
        // This early check answers a dead link before any complaint about the password and spares
        // the hashing. The block ends the guard's life, and the later db.lock() depends on that.
        auto guard = db.lock();
        if (!backend.findEmailTokenLocked(token, "reset")) {
            writeHtml(res, 400, page("Érvénytelen link", kResetLinkInvalid));
            return;
        }
    }
    std::string error;
    // The first failing test decides the message. The minimum counts characters and the maximum
    // counts bytes: "jelszó12" is 8 characters in 9 bytes and passes both. The comparison with the
    // second field comes last.
    if (password.empty())
        error = text::kPasswordMissing;
    else if (utf8Length(password) < kMinPasswordLength)
        error = text::kPasswordShort;
    else if (password.size() > kMaxPasswordBytes)
        error = text::kPasswordLong;
    else if (password != confirm)
        error = text::kPasswordsDiffer;
    if (!error.empty()) {
        // Sends the form back with the same token, which is still unused, so the user can correct
        // the entry without asking for a new mail.
        writeHtml(res, 422, resetForm(token, error));
        return;
    }
    // Hashing is slow by design and grows with passwordIterations; done under the lock it would
    // hold up every other request that needs the database.
    const std::string hash = crypto::hashPassword(password, backend.config.passwordIterations);
    auto guard = db.lock();
    bool done = db.transaction([&] {
        // Looked up again: the link may have been used while the hash was computed.
        auto found = backend.findEmailTokenLocked(token, "reset");
        if (!found) return false;
        db.prepare("UPDATE users SET password_hash = ? WHERE id = ?").bind(1, hash).bind(2, found->userId).run();
        // Closes all open reset tokens of this user, not only the one submitted, so a second reset
        // mail sent earlier cannot change the password again.
        db.prepare("UPDATE email_tokens SET used_at = ? WHERE user_id = ? AND purpose = 'reset' "
                   "AND used_at IS NULL")
            .bind(1, backend.now())
            .bind(2, found->userId)
            .run();
        return true;
    });
    if (!done) {
        writeHtml(res, 400, page("Érvénytelen link", kResetLinkInvalid));
        return;
    }
    writeHtml(res, 200,
              page("Jelszó módosítva", "<p>Az új jelszavadat elmentettük. Most már "
                                       "bejelentkezhetsz vele az alkalmazásban.</p>"));
}

} // namespace

// The handlers write HTML themselves and so are not wrapped in jsonRoute. They keep a reference to
// backend, which must outlive the server's routes.
void addEmailPages(httplib::Server &http, Backend &backend) {
    http.Get("/auth/verify-email", [&backend](const auto &req, auto &res) { verifyEmailPage(backend, req, res); });
    http.Get("/auth/confirm-email", [&backend](const auto &req, auto &res) { confirmEmailPage(backend, req, res); });
    http.Get("/auth/reset-password", [&backend](const auto &req, auto &res) { resetPasswordForm(backend, req, res); });
    http.Post("/auth/reset-password",
              [&backend](const auto &req, auto &res) { resetPasswordSubmit(backend, req, res); });
}

} // namespace devserver
