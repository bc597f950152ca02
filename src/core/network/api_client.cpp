#include "core/network/api_client.h"

#include "core/device/device_providers.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"

#include <QNetworkAccessManager>

#include <stdexcept>

// First cut: the interface only; the transport follows.

QByteArray ApiRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool ApiRequest::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void ApiRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

bool ApiRequest::skipsAuth() const {
    const QVariant flag = extra.value(QStringLiteral("skipAuth"));
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

QByteArray ApiResponse::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

ApiClientError::ApiClientError(Kind kind, ApiRequest request, std::optional<ApiResponse> response)
    : m_kind(kind), m_request(std::move(request)), m_response(std::move(response)) {}

const char *ApiClientError::what() const noexcept { return "api client error"; }

struct ApiClient::InFlight {};

ApiClientOptions defaultApiClientOptions() {
    ApiClientOptions options;
    options.baseUrl = AppSettings::current().apiBaseUrl;
    return options;
}

ApiClient::ApiClient(ApiClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_nam(new QNetworkAccessManager(this)) {}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
    throw ApiClientError(ApiClientError::Kind::Unknown, std::move(request));
    co_return ApiResponse{};
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QVariantMap extra) {
    return send(ApiRequest{"GET", std::move(path), std::nullopt, {}, std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<nlohmann::ordered_json> body, QVariantMap extra) {
    return send(ApiRequest{"POST", std::move(path), std::move(body), {}, std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, std::optional<nlohmann::ordered_json> body, QVariantMap extra) {
    return send(ApiRequest{"PATCH", std::move(path), std::move(body), {}, std::move(extra)});
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, QVariantMap extra) {
    return send(ApiRequest{"DELETE", std::move(path), std::nullopt, {}, std::move(extra)});
}

void ApiClient::cancelAll() {}

void ApiClient::addInterceptor(std::shared_ptr<ApiInterceptor> interceptor) {
    m_interceptors.append(std::move(interceptor));
}

std::shared_ptr<ApiClient> createApiClient(std::shared_ptr<TokenStorage>, const DeviceRecord &,
                                           ApiClientOptions options) {
    return std::make_shared<ApiClient>(std::move(options));
}

const Provider<ApiClient> apiClientProvider("apiClientProvider", [](ProviderContainer &c) {
    return createApiClient(c.readShared(tokenStorageProvider), c.read(deviceInfoProvider));
});
