#pragma once

#include "core/device/device_record.h"
#include "core/storage/token_storage.h"
#include "core/utils/provider_container.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One backend call. `path` is appended to the base address as it stands (already
// percent-encoded where a segment needs it, may carry a query). `body`, when set,
// goes on the wire as its compact JSON text, members in their order.
// `headers` are per-request headers on top of the defaults (the auth hook sets
// "Authorization" here). `extra` holds local fields that are never sent:
// extra["skipAuth"] = true (a bool) sends the request without the token;
// extra["rawBody"] = true (a bool) leaves a successful answer undecoded, for
// callers that read large answers straight from the bytes.
struct ApiRequest {
    ApiRequest() = default;
    ApiRequest(QByteArray method, QString path, std::optional<nlohmann::ordered_json> body = std::nullopt,
               QVariantMap extra = {})
        : method(std::move(method)), path(std::move(path)), body(std::move(body)), extra(std::move(extra)) {}

    QByteArray method = "GET";
    QString path;
    std::optional<nlohmann::ordered_json> body;
    HeaderList headers;
    QVariantMap extra;

    // Case-insensitive; the first match, or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Replaces every value of `name` by one.
    void setHeader(const QByteArray &name, const QByteArray &value);
    // True only when extra["skipAuth"] is the boolean true.
    bool skipsAuth() const;
    // True only when extra["rawBody"] is the boolean true.
    bool wantsRawBody() const;
};

// A backend answer. `data` is the decoded JSON when the answer declares a JSON
// content type (application/json or */*+json) and the body parses; otherwise a
// JSON string holding the body's text; null when there is no body. For a
// request that asked for the raw body, a successful answer leaves `data` null
// and carries the bytes in `body` (a failed one is decoded as usual).
struct ApiResponse {
    int status = 0;
    HeaderList headers;
    nlohmann::ordered_json data;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive, first match
};

// Whether a Content-Type names JSON: application/json or application/*+json.
bool isJsonContentType(const QByteArray &contentType);

// How `ApiResponse::data` is made from the bytes of an answer and its Content-Type.
nlohmann::ordered_json decodeResponseBody(const QByteArray &body, const QByteArray &contentType);

// Failure of the client. Every send() failure is one of these; repositories turn
// it into ApiException (see guardApi in api_exception.h).
class ApiClientError : public std::exception {
public:
    enum class Kind {
        ConnectTimeout, // no connection within the connect limit
        SendTimeout, // never raised: there is no send limit, kept for the mapping
        ReceiveTimeout, // no data within the receive limit, also after part of the answer
        BadCertificate, // TLS handshake failed / certificate rejected
        Cancelled, // cancelAll() or the client went away
        ConnectionError, // refused, no route, name not resolved
        BadResponse, // the backend answered with a status outside 200-299
        Unknown, // anything else (connection dropped mid-answer, ...)
    };

    ApiClientError(Kind kind, ApiRequest request, std::optional<ApiResponse> response = std::nullopt);

    Kind kind() const { return m_kind; }
    // Set for BadResponse only.
    const std::optional<ApiResponse> &response() const { return m_response; }
    // The request as it was sent (after the hooks).
    const ApiRequest &request() const { return m_request; }
    // A fixed text naming the kind; never carries request or response content.
    const char *what() const noexcept override;

private:
    Kind m_kind;
    ApiRequest m_request;
    std::optional<ApiResponse> m_response;
};

// Hook run by the client around every request: onRequest before sending (its
// result is what goes out), onError for every failure before it is rethrown
// unchanged (`error` stays alive until the returned task ends). Successful
// answers do not touch the hook.
class ApiInterceptor {
public:
    virtual ~ApiInterceptor() = default;
    virtual QCoro::Task<ApiRequest> onRequest(ApiRequest request) = 0;
    virtual QCoro::Task<void> onError(const ApiClientError &error) = 0;
};

struct ApiClientOptions {
    QUrl baseUrl; // scheme, host, port; no path
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(15);
    std::chrono::milliseconds receiveTimeout = std::chrono::seconds(15); // longest wait for data
    HeaderList headers; // sent with every request
};

struct AppSettings;

// Base address from `settings`, the 15 s limits, no headers.
ApiClientOptions defaultApiClientOptions(const AppSettings &settings);

// The HTTP client of the backend, over QNetworkAccessManager. Lives on the UI
// thread; several requests may be in flight. Sends Content-Type
// "application/json" on every request; 200-299 is success, any other status
// fails with Kind::BadResponse carrying the decoded answer. Logs nothing.
class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(ApiClientOptions options, QObject *parent = nullptr);
    ~ApiClient() override;

    QCoro::Task<ApiResponse> send(ApiRequest request);
    QCoro::Task<ApiResponse> get(QString path, QVariantMap extra = {});
    QCoro::Task<ApiResponse> post(QString path, std::optional<nlohmann::ordered_json> body = std::nullopt,
                                  QVariantMap extra = {});
    QCoro::Task<ApiResponse> patch(QString path, std::optional<nlohmann::ordered_json> body = std::nullopt,
                                   QVariantMap extra = {});
    QCoro::Task<ApiResponse> del(QString path, QVariantMap extra = {});

    // Ends every request in flight with Kind::Cancelled.
    void cancelAll();

    void addInterceptor(std::shared_ptr<ApiInterceptor> interceptor);
    qsizetype interceptorCount() const { return m_interceptors.size(); }
    const ApiClientOptions &options() const { return m_options; }

signals:
    // The backend refused the token of an authenticated request (401) and the
    // stored session has been wiped; emitted before the caller sees the failure.
    void tokenRejected();

private:
    struct InFlight;

    ApiClientOptions m_options;
    QNetworkAccessManager *m_nam;
    QList<std::shared_ptr<ApiInterceptor>> m_interceptors;
    QList<std::shared_ptr<InFlight>> m_inFlight;
};

// The backend client: `options`, the five device headers from `device`
// ("unknown" for a missing key), and exactly one hook, the auth interceptor
// over `storage`.
std::shared_ptr<ApiClient> createApiClient(std::shared_ptr<TokenStorage> storage, const DeviceRecord &device,
                                           ApiClientOptions options);

// createApiClient over tokenStorageProvider, deviceInfoProvider and the
// settings' base address (appSettingsProvider).
extern const Provider<ApiClient> apiClientProvider;
