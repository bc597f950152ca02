/*
 * Lets signed-in users list their sessions and revoke one or all of the others. Each handler first
 * authenticates the request, then takes the database lock and limits its statement to the caller's
 * user id. Revoking only stamps revoked_at; the row stays, and the list leaves it out from then
 * on.
 */
#include "routes.h"

#include "backend.h"
#include "messages.h"

#include <httplib.h>

namespace devserver {

namespace {

Reply sessions(Backend &backend, const httplib::Request &req) {
    const Caller caller = backend.authenticate(req);
    auto guard = backend.db->lock();
    // The comparison id = ? yields 1 for the caller's own session and 0 for the others, so
    // descending order puts the current one first. A session whose expires_at equals the present
    // moment is already left out; one without expires_at does not expire.
    auto select = backend.db->prepare("SELECT id, device, platform, os_version, app_version, ip_address, created_at, "
                                      "last_seen FROM sessions WHERE user_id = ? AND revoked_at IS NULL "
                                      "AND (expires_at IS NULL OR expires_at > ?) "
                                      "ORDER BY id = ? DESC, last_seen DESC, created_at DESC");
    select.bind(1, caller.userId).bind(2, backend.now()).bind(3, caller.sessionId);
    json list = json::array();
    while (select.step()) {
        // "unknown" is the client's own marker for a value it lacks: answering null lets
        // the client show its own wording instead of the English word.
        const std::string device = select.text(1);
        list.push_back({{"id", select.text(0)},
                        {"device", device == "unknown" ? json(nullptr) : json(device)},
                        {"platform", select.text(2)},
                        {"os_version", select.text(3)},
                        {"app_version", select.text(4)},
                        {"ip_address", select.text(5)},
                        {"created_at", isoTime(select.integer(6))},
                        {"last_seen", isoTime(select.integer(7))},
                        {"current", select.text(0) == caller.sessionId}});
    }
    return Reply{200, list};
}

// An unknown id, another user's session and one already revoked all change no row and give the
// same 404, so the answer does not tell them apart.
Reply revokeSession(Backend &backend, const httplib::Request &req) {
    const Caller caller = backend.authenticate(req);
    const std::string id = req.matches[1];
    // The lock stays held until changes() has been read, so that the count belongs to this update.
    auto guard = backend.db->lock();
    backend.db->prepare("UPDATE sessions SET revoked_at = ? WHERE id = ? AND user_id = ? AND revoked_at IS NULL")
        .bind(1, backend.now())
        .bind(2, id)
        .bind(3, caller.userId)
        .run();
    if (backend.db->changes() != 1) raise(404, text::kSessionNotFound);
    return Reply{200, {{"message", text::kSessionRevoked}}};
}

// Spares the session that made the request. Having nothing to revoke is no error: the answer is
// still 200, with a count of 0. Sessions that expired without being revoked are counted too.
Reply revokeOthers(Backend &backend, const httplib::Request &req) {
    const Caller caller = backend.authenticate(req);
    auto guard = backend.db->lock();
    backend.db
        ->prepare("UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND id <> ? "
                  "AND revoked_at IS NULL")
        .bind(1, backend.now())
        .bind(2, caller.userId)
        .bind(3, caller.sessionId)
        .run();
    return Reply{200, {{"message", text::kOthersRevoked}, {"revoked", backend.db->changes()}}};
}

} // namespace

void addSessionRoutes(httplib::Server &http, Backend &backend) {
    http.Get("/auth/sessions", jsonRoute([&backend](const auto &req) { return sessions(backend, req); }));
    http.Post("/auth/sessions/revoke-others",
              jsonRoute([&backend](const auto &req) { return revokeOthers(backend, req); }));
    // The parenthesised part becomes req.matches[1] in revokeSession().
    http.Delete(R"(/auth/sessions/([A-Za-z0-9_\-]+))",
                jsonRoute([&backend](const auto &req) { return revokeSession(backend, req); }));
}

} // namespace devserver
