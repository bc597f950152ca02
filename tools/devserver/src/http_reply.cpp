/*
 * Turns handler results into HTTP responses. Code below a handler reports failure by throwing
 * HttpError, mostly through raise(), and jsonRoute catches it and writes it as JSON. The HTML
 * pages use writeHtml instead.
 */
#include "http_reply.h"

#include "messages.h"
#include "text_encoding.h"

#include <httplib.h>

namespace devserver {

void raise(int status, const std::string &detail, json extra) {
    json body = {{"detail", detail}};
    // Members of extra are written last, so one named "detail" would replace the text passed in.
    for (auto &[key, value] : extra.items()) body[key] = value;
    throw HttpError{status, std::move(body), {}};
}

std::string dumpJson(const json &value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void writeJson(httplib::Response &res, int status, const json &body) {
    res.status = status;
    res.set_content(dumpJson(body), "application/json; charset=utf-8");
}

void writeHtml(httplib::Response &res, int status, const std::string &html) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    // The pages carry their styles inline and need no scripts, so everything else is blocked;
    // form-action lets the reset form post back to this server.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_content(html, "text/html; charset=utf-8");
}

json parseObject(const httplib::Request &req) {
    if (trim(req.body).empty()) return json::object();
    // With exceptions switched off, a syntax error gives a discarded value, which must be tested
    // before any other use.
    json value = json::parse(req.body, nullptr, false);
    if (value.is_discarded()) raise(400, text::kNotJson);
    if (!value.is_object()) raise(400, text::kNotObject);
    return value;
}

std::function<void(const httplib::Request &, httplib::Response &)> jsonRoute(JsonHandler handler) {
    return [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        try {
            Reply reply = handler(req);
            writeJson(res, reply.status, reply.body);
        } catch (const HttpError &e) {
            if (!e.retryAfter.empty()) res.set_header("Retry-After", e.retryAfter);
            writeJson(res, e.status, e.body);
        }
    };
}

} // namespace devserver
