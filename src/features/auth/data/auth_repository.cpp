#include "features/auth/data/auth_repository.h"

#include "core/network/api_exception.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

using nlohmann::ordered_json;

namespace {

QVariantMap skipAuth() { return QVariantMap{{QStringLiteral("skipAuth"), true}}; }

std::string utf8(const QString &text) { return text.toStdString(); }

const ordered_json *member(const ordered_json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null() ? &*it : nullptr;
}

// A member that must be a text when it is there.
std::optional<QString> optionalText(const ordered_json &object, const char *key) {
    const ordered_json *value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw JsonTypeError(std::string("A válasz \"") + key + "\" mezője nem szöveg.");
    return QString::fromStdString(value->get<std::string>());
}

const ordered_json &requireObject(const ordered_json &data) {
    if (!data.is_object()) throw JsonTypeError("A szerver válasza nem JSON objektum.");
    return data;
}

// The id of the session that the list marks as the caller's (`current`, or
// `is_current`, the boolean true); the list is the answer itself or its
// `sessions` / `items` member.
std::optional<QString> currentSessionId(const ordered_json &answer) {
    const ordered_json *list = &answer;
    if (answer.is_object()) {
        list = nullptr;
        for (const char *key : {"sessions", "items"})
            if (const ordered_json *found = member(answer, key); found && found->is_array()) list = found;
    }
    if (!list || !list->is_array()) return std::nullopt;
    for (const ordered_json &session : *list) {
        if (!session.is_object()) continue;
        bool current = false;
        for (const char *key : {"current", "is_current"})
            if (const ordered_json *flag = member(session, key); flag && flag->is_boolean())
                current = flag->get<bool>();
        if (!current) continue;
        for (const char *key : {"id", "session_id"}) {
            const ordered_json *id = member(session, key);
            if (id && id->is_string() && !id->get<std::string>().empty())
                return QString::fromStdString(id->get<std::string>());
            if (id && id->is_number_integer()) return QString::fromStdString(id->dump());
        }
    }
    return std::nullopt;
}

// Ends the session of `token` at the backend: the list names the current
// session, which is then deleted. Sent with that token, not the stored one
// (gone by now, or already a newer session's), and marked skipAuth so that a
// refusal wipes nothing. Every failure ends it quietly; a refused token (401)
// is not sent again.
QCoro::Task<void> endSessionAtBackend(std::shared_ptr<ApiClient> client, QString token) {
    const auto request = [&token](QByteArray method, QString path) {
        ApiRequest request(std::move(method), std::move(path), std::nullopt, skipAuth());
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        return request;
    };
    try {
        const ApiResponse list = co_await client->send(request("GET", QStringLiteral("/auth/sessions")));
        const std::optional<QString> id = currentSessionId(list.data);
        if (!id) co_return;
        co_await client->send(
            request("DELETE", QStringLiteral("/auth/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(*id))));
    } catch (...) {
        // Signed out here already; the backend's session then runs out by itself.
    }
}

// Base64 of the URL-safe alphabet (standard characters accepted too); missing
// padding is supplied, padding beyond the last group is an error.
std::optional<QByteArray> decodeSegment(QByteArray segment) {
    qsizetype padding = 0;
    while (segment.endsWith('=')) {
        segment.chop(1);
        ++padding;
    }
    if (padding > (4 - segment.size() % 4) % 4) return std::nullopt;
    for (char &c : segment) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return std::nullopt;
    }
    if (segment.size() % 4 == 1) return std::nullopt;
    while (segment.size() % 4 != 0) segment.append('=');
    const auto result = QByteArray::fromBase64Encoding(segment, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> client, std::shared_ptr<TokenStorage> storage,
                               DeviceRecord device, QString ipAddress)
    : m_client(std::move(client)),
      m_storage(std::move(storage)),
      m_device(std::move(device)),
      m_ipAddress(std::move(ipAddress)) {}

AuthRepository::~AuthRepository() = default;

ordered_json AuthRepository::devicePayload() const {
    ordered_json payload = ordered_json::object();
    for (const char *key : {"platform", "model", "os_version", "app_version", "device_id"}) {
        const QString name = QString::fromLatin1(key);
        payload[key] = m_device.contains(name) ? ordered_json(utf8(m_device.value(name))) : ordered_json(nullptr);
    }
    return payload;
}

QCoro::Task<User> AuthRepository::login(QString email, QString password, std::optional<SecondFactor> secondFactor) {
    ordered_json body = ordered_json::object();
    body["email"] = utf8(email);
    body["password"] = utf8(password);
    body["device_data"] = devicePayload();
    body["ip_address"] = utf8(m_ipAddress);
    if (secondFactor) body[secondFactor->member()] = utf8(secondFactor->code);
    const ApiResponse response =
        co_await guardApi(m_client->post(QStringLiteral("/auth/login"), std::move(body), skipAuth()));

    const ordered_json &answer = requireObject(response.data);
    std::optional<QString> token = optionalText(answer, "access_token");
    if (!token) token = optionalText(answer, "accessToken");
    if (!token) throw JsonTypeError("A bejelentkezési válaszban nincs token.");

    // Neither write is waited for: the keychain applies them in this order and
    // before anything started later (a sign-out deletes after them), /auth/me
    // reads the token on its way, and a write that fails keeps the session in
    // memory and tells the person (TokenStorage).
    const std::shared_ptr<TokenStorage> storage = m_storage;
    storage->saveAccessToken(*token);

    std::optional<User> user;
    try {
        user = co_await me();
    } catch (const ApiException &error) {
        // The token just issued was refused: there is no session to sign in with.
        if (error.statusCode() == 401) throw;
    } catch (...) {
        // Signed in all the same, with what we know.
    }
    if (!user) user = User(email, QString(), email);

    storage->saveUser(user->toJson());
    co_return *user;
}

QCoro::Task<User> AuthRepository::registerAccount(QString email, QString fullName, QString password) {
    ordered_json body = ordered_json::object();
    body["email"] = utf8(email);
    body["full_name"] = utf8(fullName);
    body["password"] = utf8(password);
    body["device_data"] = devicePayload();
    body["ip_address"] = utf8(m_ipAddress);
    const ApiResponse response =
        co_await guardApi(m_client->post(QStringLiteral("/auth/register"), std::move(body), skipAuth()));

    const ordered_json answer = response.data.is_object() ? response.data : ordered_json::object();
    const QString name = optionalText(answer, "full_name").value_or(fullName);
    const QString address = optionalText(answer, "email").value_or(email);
    co_return User(email, name, address);
}

QCoro::Task<void> AuthRepository::forgotPassword(QString email) {
    ordered_json body = ordered_json::object();
    body["email"] = utf8(email);
    co_await guardApi(m_client->post(QStringLiteral("/auth/forgot-password"), std::move(body), skipAuth()));
}

QCoro::Task<User> AuthRepository::me() {
    const ApiResponse response = co_await guardApi(m_client->get(QStringLiteral("/auth/me")));
    co_return User::fromJson(requireObject(response.data));
}

QCoro::Task<std::optional<User>> AuthRepository::currentUser() {
    // A locked or silent keyring is waited for a while; one that stays
    // unreadable leads to sign-in with every stored entry kept.
    const StoredRead stored = co_await m_storage->awaitAccessToken();
    if (stored.unreadable()) co_return std::nullopt;
    const std::optional<QString> token = stored.hasValue() ? std::optional<QString>(stored.value) : std::nullopt;
    if (!token || isExpired(*token)) {
        co_await m_storage->clear();
        co_return std::nullopt;
    }

    std::optional<User> cached;
    if (const auto stored = co_await m_storage->readUser()) cached = User::fromJson(*stored);

    std::optional<User> fresh;
    try {
        fresh = co_await me();
    } catch (const ApiException &error) {
        // Refused: the hook has wiped storage, and the cached user is no session.
        if (error.statusCode() == 401) co_return std::nullopt;
    } catch (...) {
        // Offline or a server fault: keep what was cached.
    }
    if (!fresh) co_return cached;
    // Not waited for, as at sign-in: the splash need not wait for the keychain.
    m_storage->saveUser(fresh->toJson());
    co_return fresh;
}

QCoro::Task<void> AuthRepository::logout() {
    // Held here: the request below may outlive this repository.
    const std::shared_ptr<TokenStorage> storage = m_storage;
    const std::shared_ptr<ApiClient> client = m_client;
    // The token this run holds (answered from memory: every request reads it).
    const StoredRead held = co_await storage->readAccessTokenChecked();
    co_await storage->clear();
    // Not awaited: signing out here does not wait for the backend.
    if (held.hasValue() && !held.value.isEmpty()) endSessionAtBackend(client, held.value);
}

QCoro::Task<void> AuthRepository::cacheUser(User user) {
    // Held here: the write may outlive its caller's interest in it.
    const std::shared_ptr<TokenStorage> storage = m_storage;
    co_await storage->saveUser(user.toJson());
}

bool AuthRepository::isExpired(const QString &token, std::chrono::system_clock::time_point now) {
    const QStringList segments = token.split(QLatin1Char('.'));
    if (segments.size() != 3) return false;
    const auto payload = decodeSegment(segments.at(1).toLatin1());
    if (!payload) return false;
    // The JSON reader rejects malformed UTF-8 as well.
    const ordered_json claims = ordered_json::parse(payload->constBegin(), payload->constEnd(), nullptr, false);
    if (claims.is_discarded() || !claims.is_object()) return false;
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number_integer()) return false;

    const long long nowMicros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    constexpr long long kLimit = 9'000'000'000'000LL; // keeps exp * 10^6 inside 64 bits
    if (exp->is_number_unsigned()) {
        const auto seconds = exp->get<std::uint64_t>();
        if (seconds > std::uint64_t(kLimit)) return false;
        return nowMicros > static_cast<long long>(seconds) * 1'000'000;
    }
    const auto seconds = exp->get<std::int64_t>();
    if (seconds > kLimit) return false;
    if (seconds < -kLimit) return true;
    return nowMicros > seconds * 1'000'000;
}

const Provider<AuthRepository> authRepositoryProvider("authRepositoryProvider", [](ProviderContainer &c) {
    return std::make_shared<AuthRepository>(c.readShared(apiClientProvider), c.readShared(tokenStorageProvider),
                                            c.read(deviceInfoProvider), c.read(ipAddressProvider));
});
