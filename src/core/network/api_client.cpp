#include "core/network/api_client.h"

#include "core/device/device_providers.h"
#include "core/network/auth_interceptor.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QCoro/QCoroSignal>

namespace {

bool sameName(const QByteArray &a, const QByteArray &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// An absent header and one with an empty value both give an empty array; hasHeader() tells them
// apart.
QByteArray firstHeader(const HeaderList &headers, const QByteArray &name) {
    for (const auto &h : headers)
        if (sameName(h.first, name)) return h.second;
    return {};
}

// Errors QNetworkReply raises for an answer whose status is not a success; the
// answer itself is then complete and readable. A 407 comes as a proxy error
// even without a proxy, but it is an answer like any other.
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// A redirect the client would not or could not follow (no Location, a loop, a
// step down to http): the last answer's status still stands.
bool isUnfollowedRedirect(QNetworkReply::NetworkError error, int status) {
    return status >= 300 && status <= 399 &&
           (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::TooManyRedirectsError ||
            error == QNetworkReply::InsecureRedirectError);
}

ApiClientError::Kind kindOf(QNetworkReply::NetworkError error) {
    using K = ApiClientError::Kind;
    switch (error) {
    case QNetworkReply::OperationCanceledError: return K::Cancelled;
    case QNetworkReply::SslHandshakeFailedError: return K::BadCertificate;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return K::ConnectTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError: // no route, network unreachable
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError: return K::ConnectionError;
    default:
        // A connection closed before or during the answer, redirect and protocol
        // failures: not a failed connection, so the generic row.
        return K::Unknown;
    }
}

QString decodeText(const QByteArray &body, const QByteArray &contentType) {
    // The first piece is the media type itself, hence mid(1).
    for (const QByteArray &param : contentType.split(';').mid(1)) {
        const QByteArray p = param.trimmed();
        if (!p.toLower().startsWith("charset=")) continue;
        // For charset="iso-8859-1" the 8 characters of the prefix go first, then the quotes,
        // leaving iso-8859-1. A name the decoder does not know moves on to the next parameter and
        // in the end to UTF-8.
        QByteArray name = p.mid(8).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) return decoder(body);
    }
    return QString::fromUtf8(body);
}

// Only a missing key reads "unknown"; a key present with an empty text gives an empty value.
QByteArray deviceHeader(const DeviceRecord &device, const QString &key) {
    return device.contains(key) ? device.value(key).toUtf8() : QByteArrayLiteral("unknown");
}

} // namespace

bool isJsonContentType(const QByteArray &contentType) {
    // "Application/Problem+JSON; charset=utf-8" becomes "application/problem+json" and matches by
    // its suffix; "text/json" does not match.
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json" || (mime.startsWith("application/") && mime.endsWith("+json"));
}

nlohmann::ordered_json decodeResponseBody(const QByteArray &body, const QByteArray &contentType) {
    if (body.isEmpty()) return nullptr;
    if (isJsonContentType(contentType)) {
        // With exceptions switched off, a syntax error comes back as a discarded value instead of
        // a throw.
        auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        if (!parsed.is_discarded()) return parsed;
        // A body that does not parse is delivered as its text.
    }
    // The text is re-encoded as UTF-8 whatever charset it came in, as the JSON library expects of
    // its strings.
    return decodeText(body, contentType).toStdString();
}

QByteArray ApiRequest::header(const QByteArray &name) const { return firstHeader(headers, name); }

bool ApiRequest::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (sameName(h.first, name)) return true;
    return false;
}

void ApiRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    // Drops the name in every spelling first, so "authorization" and "Authorization" cannot both
    // remain; the new value goes to the end of the list.
    headers.removeIf([&](const auto &h) { return sameName(h.first, name); });
    headers.append({name, value});
}

bool ApiRequest::skipsAuth() const {
    const QVariant flag = extra.value(QStringLiteral("skipAuth"));
    // The type is checked because toBool() would also accept the number 1 or the text "true"; only
    // a real bool leaves out the token.
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

bool ApiRequest::wantsRawBody() const {
    const QVariant flag = extra.value(QStringLiteral("rawBody"));
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

QByteArray ApiResponse::header(const QByteArray &name) const { return firstHeader(headers, name); }

ApiClientError::ApiClientError(Kind kind, ApiRequest request, std::optional<ApiResponse> response)
    : m_kind(kind), m_request(std::move(request)), m_response(std::move(response)) {}

const char *ApiClientError::what() const noexcept {
    // Returns string literals, so the pointer stays valid even after the error object is gone.
    switch (m_kind) {
    case Kind::ConnectTimeout: return "connect timeout";
    case Kind::SendTimeout: return "send timeout";
    case Kind::ReceiveTimeout: return "receive timeout";
    case Kind::BadCertificate: return "bad certificate";
    case Kind::Cancelled: return "request cancelled";
    case Kind::ConnectionError: return "connection error";
    case Kind::BadResponse: return "bad response status";
    case Kind::Unknown: break;
    }
    return "request failed";
}

// One request on the wire. `reason` is set when we end it ourselves: Qt reports
// a time-out abort and a cancellation alike (OperationCanceledError).
struct ApiClient::InFlight {
    // Clears itself when the reply is deleted, which turns a late end() into a no-op.
    QPointer<QNetworkReply> reply;
    std::optional<ApiClientError::Kind> reason;

    void end(ApiClientError::Kind why) {
        // A finished reply keeps its outcome, and after an abort the first reason stands: a
        // time-out followed by cancelAll() remains a time-out.
        if (!reply || reply->isFinished()) return;
        // Must be set before abort(), which emits finished; send() reads the reason once it
        // resumes.
        reason = why;
        reply->abort();
    }
};

ApiClientOptions defaultApiClientOptions(const AppSettings &settings) {
    ApiClientOptions options;
    options.baseUrl = settings.apiBaseUrl;
    return options;
}

ApiClient::ApiClient(ApiClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_nam(new QNetworkAccessManager(this)) {}

ApiClient::~ApiClient() {
    // Waiting callers get a cancellation instead of never resuming.
    cancelAll();
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
    using Kind = ApiClientError::Kind;
    QPointer<ApiClient> self(this);
    // Copies: the hooks must outlive this client if it goes while we wait.
    const auto interceptors = m_interceptors;

    for (const auto &interceptor : interceptors) request = co_await interceptor->onRequest(std::move(request));

    std::optional<ApiClientError> failure;
    std::optional<ApiResponse> response;

    if (!self) {
        failure.emplace(Kind::Cancelled, request);
    } else {
        QByteArray base = m_options.baseUrl.toEncoded(QUrl::StripTrailingSlash);
        QNetworkRequest wire(QUrl::fromEncoded(base + request.path.toUtf8(), QUrl::TolerantMode));
        for (const auto &h : m_options.headers) wire.setRawHeader(h.first, h.second);
        wire.setRawHeader("Content-Type", "application/json");
        for (const auto &h : request.headers) wire.setRawHeader(h.first, h.second);

        const QByteArray payload = request.body ? QByteArray::fromStdString(request.body->dump()) : QByteArray();
        QNetworkReply *reply = nullptr;
        if (!request.body && request.method == "GET")
            reply = m_nam->get(wire);
        else if (!request.body && request.method == "DELETE")
            reply = m_nam->deleteResource(wire);
        else
            reply = m_nam->sendCustomRequest(wire, request.method, payload);

        // QCoro resumes us through a queued call on the reply: keep the reply
        // alive past the manager, so a client destroyed mid-request still
        // releases its callers.
        reply->setParent(nullptr);

        auto flight = std::make_shared<InFlight>();
        flight->reply = reply;
        m_inFlight.append(flight);

        // One limit is always running, from the moment the request starts: the
        // connect limit until the first sign of a connection (TLS done, a byte
        // of the body out, the request sent, any answer), then the receive
        // limit, restarted by every movement of data either way. No signal
        // path can leave the request without a bound.
        auto *limit = new QTimer(reply);
        limit->setSingleShot(true);
        auto phase = std::make_shared<Kind>(Kind::ConnectTimeout);
        QObject::connect(limit, &QTimer::timeout, reply, [flight, phase] { flight->end(*phase); });
        const auto receiving = [limit, phase, receiveTimeout = m_options.receiveTimeout] {
            *phase = Kind::ReceiveTimeout;
            limit->start(receiveTimeout);
        };
        QObject::connect(reply, &QNetworkReply::encrypted, limit, receiving);
        QObject::connect(reply, &QNetworkReply::uploadProgress, limit, [receiving](qint64 sent, qint64) {
            if (sent > 0) receiving();
        });
        QObject::connect(reply, &QNetworkReply::requestSent, limit, receiving);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, limit, receiving);
        QObject::connect(reply, &QNetworkReply::downloadProgress, limit, receiving);
        limit->start(m_options.connectTimeout);

        if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);

        limit->stop();
        if (self) self->m_inFlight.removeOne(flight);

        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (flight->reason) {
            failure.emplace(*flight->reason, request);
        } else if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error) ||
                                        isUnfollowedRedirect(error, status.toInt()))) {
            ApiResponse answer;
            answer.status = status.toInt();
            for (const auto &h : reply->rawHeaderPairs()) answer.headers.append({h.first, h.second});
            const bool success = answer.status >= 200 && answer.status <= 299;
            if (success && request.wantsRawBody())
                answer.body = reply->readAll();
            else
                answer.data = decodeResponseBody(reply->readAll(), reply->rawHeader("Content-Type"));
            if (success)
                response = std::move(answer);
            else
                failure.emplace(Kind::BadResponse, request, std::move(answer));
        } else {
            failure.emplace(error == QNetworkReply::NoError ? Kind::Unknown : kindOf(error), request);
        }
        reply->deleteLater();
    }

    if (failure) {
        for (const auto &interceptor : interceptors) co_await interceptor->onError(*failure);
        throw *failure;
    }
    co_return std::move(*response);
}

// The four shortcuts are plain functions, not coroutines: their arguments move straight into
// send()'s own frame.
QCoro::Task<ApiResponse> ApiClient::get(QString path, QVariantMap extra) {
    return send(ApiRequest{"GET", std::move(path), std::nullopt, std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<nlohmann::ordered_json> body, QVariantMap extra) {
    return send(ApiRequest{"POST", std::move(path), std::move(body), std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, std::optional<nlohmann::ordered_json> body, QVariantMap extra) {
    return send(ApiRequest{"PATCH", std::move(path), std::move(body), std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, QVariantMap extra) {
    return send(ApiRequest{"DELETE", std::move(path), std::nullopt, std::move(extra)});
}

void ApiClient::cancelAll() {
    // Aborting resumes the waiting coroutines right here, and they remove
    // themselves from the list: walk a copy.
    const auto flights = m_inFlight;
    // The copied list shares ownership, so a record dropped by its send() stays valid during the
    // loop. Requests still waiting in onRequest are not listed yet and are left alone.
    for (const auto &flight : flights) flight->end(ApiClientError::Kind::Cancelled);
}

void ApiClient::addInterceptor(std::shared_ptr<ApiInterceptor> interceptor) {
    // send() copies the list when it starts, so a new hook applies to later requests only.
    m_interceptors.append(std::move(interceptor));
}

std::shared_ptr<ApiClient> createApiClient(std::shared_ptr<TokenStorage> storage, const DeviceRecord &device,
                                           ApiClientOptions options) {
    static const std::pair<const char *, const char *> deviceHeaders[] = {
        {"X-Device-Platform", "platform"}, {"X-Device-Model", "model"},  {"X-OS-Version", "os_version"},
        {"X-App-Version", "app_version"},  {"X-Device-Id", "device_id"},
    };
    for (const auto &[header, key] : deviceHeaders) {
        const QByteArray name(header);
        options.headers.removeIf([&](const auto &h) { return sameName(h.first, name); });
        options.headers.append({name, deviceHeader(device, QString::fromLatin1(key))});
    }
    auto client = std::make_shared<ApiClient>(std::move(options));
    client->addInterceptor(std::make_shared<AuthInterceptor>(std::move(storage), [weak = QPointer(client.get())] {
        if (weak) emit weak->tokenRejected();
    }));
    return client;
}

// Device texts and base address are copied into the options here, so the finished client does not
// read these providers again; the token storage is shared with the auth hook.
const Provider<ApiClient> apiClientProvider("apiClientProvider", [](ProviderContainer &c) {
    return createApiClient(c.readShared(tokenStorageProvider), c.read(deviceInfoProvider),
                           defaultApiClientOptions(c.read(appSettingsProvider)));
});
