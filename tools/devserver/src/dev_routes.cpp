/*
 * Registers two JSON routes: a status answer at "/" and a listing of the stored outgoing messages,
 * oldest id first. Both go through jsonRoute, which writes the returned Reply or the HttpError
 * thrown on the way.
 */
#include "routes.h"

#include "backend.h"
#include "messages.h"

#include <httplib.h>

namespace devserver {

namespace {

Reply outbox(Backend &backend, const httplib::Request &req) {
    // raise() does not return, so other hosts get their 403 before the lock is taken or a row is
    // read.
    if (!isLoopbackAddress(req.remote_addr)) raise(403, text::kLoopbackOnly);
    auto guard = backend.db->lock();
    auto select = backend.db->prepare("SELECT recipient, subject, body, link FROM outbox ORDER BY id");
    json list = json::array();
    while (select.step())
        list.push_back(
            {{"to", select.text(0)}, {"subject", select.text(1)}, {"body", select.text(2)}, {"link", select.text(3)}});
    return Reply{200, list};
}

} // namespace

void addDevRoutes(httplib::Server &http, Backend &backend) {
    http.Get("/", jsonRoute([](const httplib::Request &) {
                 return Reply{200, {{"service", "veltrincrm-devserver"}, {"status", "ok"}}};
             }));
    http.Get("/dev/outbox", jsonRoute([&backend](const auto &req) { return outbox(backend, req); }));
}

} // namespace devserver
