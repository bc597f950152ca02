#pragma once
// How a route answers: a JSON reply or a thrown HttpError, and the HTML pages' headers.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

using json = nlohmann::ordered_json;

// Thrown by handlers; turned into a JSON answer by jsonRoute.
struct HttpError {
    int status;
    json body;
    std::string retryAfter;
};

// Throws {"detail": detail} with the members of `extra` added.
[[noreturn]] void raise(int status, const std::string &detail, json extra = json::object());

struct Reply {
    int status = 200;
    json body;
};

using JsonHandler = std::function<Reply(const httplib::Request &)>;
using PageHandler = std::function<void(const httplib::Request &, httplib::Response &)>;

// Invalid UTF-8 from a stored value is replaced, never an exception.
std::string dumpJson(const json &value);
void writeJson(httplib::Response &res, int status, const json &body);
void writeHtml(httplib::Response &res, int status, const std::string &html);
// The body as a JSON object; an empty body is an empty object; 400 otherwise.
json parseObject(const httplib::Request &req);
// A handler that writes the reply, or the HttpError thrown on the way, as JSON.
std::function<void(const httplib::Request &, httplib::Response &)> jsonRoute(JsonHandler handler);

} // namespace devserver
