// The profile answers on any JSON: the sessions list in all its shapes, one
// ActiveSession, TwoFactorSetup, the recovery codes, and the session path made
// from any identifier. Properties: only JsonTypeError escapes (and only where a
// member has the wrong kind); one session per object element, in order, with a
// lower-case platform, a date inside the range and the `current` flag as sent;
// secret and URI exactly as sent when they are texts; one recovery code per
// element; a session path is one segment that decodes back to the identifier.
// The client reads the sessions answer from the parser's events: that reader
// must give what the document reader (the oracle) gives for the same bytes.

#include "features/profile/data/models/active_session.h"
#include "features/profile/data/models/two_factor_setup.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/data/sessions_reader.h"
#include "fuzz_support.h"

#include <QUrl>

namespace {

constexpr long long kMaxMicros = 8'640'000'000'000'000'000LL;

const nlohmann::ordered_json *first(const nlohmann::ordered_json &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

void checkSession(const nlohmann::ordered_json &element, const ActiveSession &session) {
    FUZZ_CHECK(session.platform() == session.platform().toLower());
    if (session.lastSeen()) {
        const long long micros = session.lastSeen()->time_since_epoch().count();
        FUZZ_CHECK(micros >= -kMaxMicros && micros <= kMaxMicros);
    }
    const auto *current = first(element, {"current", "is_current"});
    FUZZ_CHECK(session.isCurrent() == (current && current->get<bool>()));
    if (const auto *id = first(element, {"id", "session_id"}); id && id->is_string())
        FUZZ_CHECK(session.id() == QString::fromStdString(id->get<std::string>()));
    if (!first(element, {"device", "model", "device_name", "user_agent"}))
        FUZZ_CHECK(session.deviceName() == ActiveSession::unknownDevice());
    if (!first(element, {"ip_address", "ip"})) FUZZ_CHECK(session.ipAddress() == ActiveSession::unknownAddress());
}

void sessions(const nlohmann::ordered_json &body) {
    QList<ActiveSession> list;
    try {
        list = ProfileRepository::readSessions(body);
    } catch (const JsonTypeError &) {
        return;
    }
    const nlohmann::ordered_json *chosen = body.is_array()    ? &body
                                           : body.is_object() ? first(body, {"sessions"})
                                                              : nullptr;
    if (!chosen && body.is_object()) chosen = first(body, {"items"});
    if (!chosen) {
        FUZZ_CHECK(list.isEmpty());
        return;
    }
    FUZZ_CHECK(chosen->is_array());
    qsizetype at = 0;
    for (const auto &element : *chosen) {
        if (!element.is_object()) continue;
        FUZZ_CHECK(at < list.size());
        checkSession(element, list.at(at++));
    }
    FUZZ_CHECK(at == list.size());
}

// Same texts taken as JSON, same sessions field by field, same error.
void streamedSessions(const std::string &text) {
    bool json = true;
    QList<ActiveSession> got;
    std::optional<std::string> gotError;
    try {
        std::optional<QList<ActiveSession>> read = sessions_reader::read(text);
        json = read.has_value();
        if (read) got = std::move(*read);
    } catch (const JsonTypeError &e) {
        gotError = e.what();
    }
    const auto document = nlohmann::ordered_json::parse(text, nullptr, false);
    FUZZ_CHECK(json == !document.is_discarded());
    if (!json) return;
    try {
        const QList<ActiveSession> want = ProfileRepository::readSessions(document);
        FUZZ_CHECK(!gotError);
        FUZZ_CHECK(got == want);
    } catch (const JsonTypeError &e) {
        FUZZ_CHECK(gotError && *gotError == e.what());
    }
}

void twoFactorSetup(const nlohmann::ordered_json &body) {
    if (!body.is_object()) return; // the repository refuses those before reading
    const TwoFactorSetup setup = TwoFactorSetup::fromJson(body);
    if (const auto *secret = first(body, {"secret", "key"}); secret && secret->is_string())
        FUZZ_CHECK(setup.secret() == QString::fromStdString(secret->get<std::string>()));
    if (!first(body, {"secret", "key"})) FUZZ_CHECK(setup.secret().isEmpty());
    if (const auto *uri = first(body, {"otpauth_uri", "otpauthUri", "uri"}); uri && uri->is_string())
        FUZZ_CHECK(setup.otpauthUri() == QString::fromStdString(uri->get<std::string>()));
}

void recoveryCodes(const nlohmann::ordered_json &body) {
    QStringList codes;
    try {
        codes = ProfileRepository::readRecoveryCodes(body);
    } catch (const JsonTypeError &) {
        FUZZ_CHECK(body.is_object() && !body["recovery_codes"].is_array());
        return;
    }
    const auto *member = body.is_object() ? first(body, {"recovery_codes"}) : nullptr;
    FUZZ_CHECK(codes.size() == (member ? qsizetype(member->size()) : 0));
    for (qsizetype i = 0; i < codes.size(); ++i)
        if ((*member)[std::size_t(i)].is_string())
            FUZZ_CHECK(codes.at(i) == QString::fromStdString((*member)[std::size_t(i)].get<std::string>()));
}

void sessionPath(const QString &id) {
    const QString path = ProfileRepository::sessionPath(id);
    const QString prefix = QStringLiteral("/auth/sessions/");
    FUZZ_CHECK(path.startsWith(prefix));
    const QString segment = path.mid(prefix.size());
    for (const QChar c : segment)
        FUZZ_CHECK(c != u'/' && c != u'?' && c != u'#' && c.unicode() > 32 && c.unicode() < 127);
    FUZZ_CHECK(QUrl::fromPercentEncoding(segment.toLatin1()) == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Which reader, then the answer's bytes.
    fuzz::Input in(data, size);
    const int which = in.byte() % 5;
    const std::string rest = in.rest();
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(rest.data());
    const nlohmann::ordered_json body = fuzz::jsonFrom(bytes, rest.size());
    switch (which) {
    case 0:
        sessions(body);
        streamedSessions(rest);
        break;
    case 1:
        if (body.is_object()) {
            try {
                checkSession(body, ActiveSession::fromJson(body));
            } catch (const JsonTypeError &) {
                const auto *current = first(body, {"current", "is_current"});
                FUZZ_CHECK(current && !current->is_boolean());
            }
        }
        break;
    case 2: twoFactorSetup(body); break;
    case 3: recoveryCodes(body); break;
    default: sessionPath(QString::fromUtf8(rest.data(), qsizetype(rest.size()))); break;
    }
    return 0;
}
