/*
 * Sends the profile area's requests through the ApiClient and turns the answers into records.
 * Methods with arguments for the body build a JSON object, every request is awaited through
 * guardApi, and answers that matter go to a reader. Calls without a result ignore the answer:
 * returning without an exception is their success. Each method copies the client pointer before
 * waiting, so the client outlives the request even if the repository does not.
 */
#include "features/profile/data/profile_repository.h"

#include "core/network/api_exception.h"
#include "core/utils/json_keys.h"
#include "features/profile/data/sessions_reader.h"

#include <QUrl>

using nlohmann::ordered_json;

namespace {

// Converts to UTF-8 std::string, the form the JSON library stores text in.
std::string utf8(const QString &text) { return text.toStdString(); }

// Returns its argument by reference, so callers keep the response in a local variable until
// parsing is done.
const ordered_json &requireObject(const ordered_json &data) {
    if (!data.is_object()) throw JsonTypeError("A szerver válasza nem JSON objektum.");
    return data;
}

} // namespace

ProfileRepository::ProfileRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

ProfileRepository::~ProfileRepository() = default;

QCoro::Task<User> ProfileRepository::updateProfile(QString name) {
    ordered_json body = ordered_json::object();
    body["full_name"] = utf8(name);
    const std::shared_ptr<ApiClient> client = m_client;
    const ApiResponse response = co_await guardApi(client->patch(QStringLiteral("/users/me"), std::move(body)));
    // The shape is checked before the record is read, so an array or a bare string ends in
    // JsonTypeError.
    co_return User::fromJson(requireObject(response.data));
}

QCoro::Task<void> ProfileRepository::changePassword(QString currentPassword, QString newPassword) {
    ordered_json body = ordered_json::object();
    body["current_password"] = utf8(currentPassword);
    body["new_password"] = utf8(newPassword);
    const std::shared_ptr<ApiClient> client = m_client;
    co_await guardApi(client->post(QStringLiteral("/auth/change-password"), std::move(body)));
}

QCoro::Task<void> ProfileRepository::changeEmail(QString currentPassword, QString newEmail) {
    ordered_json body = ordered_json::object();
    body["new_email"] = utf8(newEmail);
    body["current_password"] = utf8(currentPassword);
    const std::shared_ptr<ApiClient> client = m_client;
    co_await guardApi(client->post(QStringLiteral("/auth/change-email"), std::move(body)));
}

QCoro::Task<TwoFactorSetup> ProfileRepository::setupTwoFactor() {
    const std::shared_ptr<ApiClient> client = m_client;
    const ApiResponse response = co_await guardApi(client->post(QStringLiteral("/auth/2fa/setup")));
    co_return TwoFactorSetup::fromJson(requireObject(response.data));
}

QCoro::Task<QStringList> ProfileRepository::enableTwoFactor(QString code) {
    ordered_json body = ordered_json::object();
    body["code"] = utf8(code);
    const std::shared_ptr<ApiClient> client = m_client;
    const ApiResponse response = co_await guardApi(client->post(QStringLiteral("/auth/2fa/enable"), std::move(body)));
    // No object check here, unlike in setupTwoFactor: the reader decides what an answer without
    // codes means.
    co_return readRecoveryCodes(response.data);
}

QCoro::Task<void> ProfileRepository::disableTwoFactor(QString code) {
    ordered_json body = ordered_json::object();
    body["code"] = utf8(code);
    const std::shared_ptr<ApiClient> client = m_client;
    co_await guardApi(client->post(QStringLiteral("/auth/2fa/disable"), std::move(body)));
}

QCoro::Task<QList<ActiveSession>> ProfileRepository::sessions() {
    const std::shared_ptr<ApiClient> client = m_client;
    // A list of thousands of devices is read from the parser's events, without a document.
    QVariantMap extra;
    // Asks for the undecoded bytes, which is why the answer is taken from response.body below and
    // not from response.data.
    extra.insert(QStringLiteral("rawBody"), true);
    const ApiResponse response = co_await guardApi(client->get(QStringLiteral("/auth/sessions"), std::move(extra)));
    // The content type goes along with the bytes, since the reader works on the raw answer.
    co_return sessions_reader::readAnswer(response.body, response.header("Content-Type"));
}

QCoro::Task<void> ProfileRepository::revokeSession(QString sessionId) {
    const std::shared_ptr<ApiClient> client = m_client;
    co_await guardApi(client->del(sessionPath(sessionId)));
}

QCoro::Task<void> ProfileRepository::revokeOtherSessions() {
    const std::shared_ptr<ApiClient> client = m_client;
    co_await guardApi(client->post(QStringLiteral("/auth/sessions/revoke-others")));
}

// Picks the list first, then reads its elements in order, so the result keeps the backend's order.
QList<ActiveSession> ProfileRepository::readSessions(const ordered_json &body) {
    const ordered_json *list = nullptr;
    const char *member = "sessions";
    if (body.is_array()) {
        list = &body;
    } else if (body.is_object()) {
        // A null sessions member falls through to items, but a sessions member of the wrong type
        // does not: it is chosen, and the type check below throws. The variable member follows the
        // key so that the error names the right one.
        for (const char *key : {"sessions", "items"}) {
            list = json_keys::firstPresent(body, {key});
            member = key;
            if (list) break;
        }
    }
    QList<ActiveSession> sessions;
    // Reached without a list for a body that is neither array nor object, or an object with
    // neither key; that is an empty result, not an error.
    if (!list) return sessions;
    if (!list->is_array()) throw listTypeError(member);
    sessions.reserve(qsizetype(list->size()));
    // Elements that are not objects are skipped: an object, a number and a null give one session.
    // An exception from fromJson is not caught, so one bad flag fails the whole list.
    for (const ordered_json &element : *list)
        if (element.is_object()) sessions.append(ActiveSession::fromJson(element));
    return sessions;
}

QStringList ProfileRepository::readRecoveryCodes(const ordered_json &body) {
    const ordered_json *codes = json_keys::firstPresent(body, {"recovery_codes"});
    QStringList result;
    if (!codes) return result;
    if (!codes->is_array()) throw listTypeError("recovery_codes");
    result.reserve(qsizetype(codes->size()));
    // Each element is converted to text, so a code that is not a JSON string is kept instead of
    // rejected.
    for (const ordered_json &code : *codes) result.append(json_keys::textForm(code));
    return result;
}

// Builds the error without throwing it; the callers throw.
JsonTypeError ProfileRepository::listTypeError(const char *member) {
    return JsonTypeError(std::string("A válasz \"") + member + "\" mezője nem lista.");
}

QString ProfileRepository::sessionPath(const QString &sessionId) {
    // Encoding keeps the id inside one segment: "a/b" becomes "a%2Fb" and adds no path level. The
    // encoded bytes are plain ASCII, so the Latin-1 conversion loses nothing.
    return QStringLiteral("/auth/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(sessionId));
}

// The repository shares ownership of the container's ApiClient.
const Provider<ProfileRepository> profileRepositoryProvider("profileRepositoryProvider", [](ProviderContainer &c) {
    return std::make_shared<ProfileRepository>(c.readShared(apiClientProvider));
});
