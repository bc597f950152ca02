#pragma once

#include "features/profile/data/models/active_session.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <string_view>

// The /auth/sessions answer read from the JSON parser's events into sessions,
// without building the whole document first: a list of thousands of devices
// would spend most of its time in the document. Gives exactly what
// ProfileRepository::readSessions gives for ordered_json::parse(text), errors
// included; the fuzzer and a table test hold the two side by side.
namespace sessions_reader {

// nullopt when `text` is not one JSON value (as the JSON parser would refuse
// it); otherwise the sessions, or JsonTypeError where readSessions throws.
std::optional<QList<ActiveSession>> read(std::string_view text);

// A whole answer as the client receives it: what readSessions gives for
// decodeResponseBody(body, contentType). A body that is not JSON, or not
// declared as JSON, is text and holds no sessions.
QList<ActiveSession> readAnswer(const QByteArray &body, const QByteArray &contentType);

} // namespace sessions_reader
