#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Finds the machine's public IP address through two public lookup services,
// one answering JSON, one plain text. Uses its own HTTP client: no base
// address, no default headers, no hooks.
struct IpLookupLimits {
    // From the start of the request until it has been sent (name lookup,
    // connection and TLS handshake included).
    std::chrono::milliseconds connect{std::chrono::seconds(8)};
    // The longest wait for response data to arrive once the request is out.
    std::chrono::milliseconds receive{std::chrono::seconds(8)};
};

class NetworkInfoService {
public:
    using Limits = IpLookupLimits;

    NetworkInfoService(QUrl jsonLookupUrl, QUrl textLookupUrl, Limits limits = Limits());
    ~NetworkInfoService();
    NetworkInfoService(const NetworkInfoService &) = delete;
    NetworkInfoService &operator=(const NetworkInfoService &) = delete;

    // The address, or "0.0.0.0" when neither service gives one. Never fails.
    // The service must outlive the returned task.
    QCoro::Task<QString> fetchPublicIp();

    // How each service's body is read: the `ip` text of a JSON object as the
    // service wrote it; the plain text without surrounding white space. None when
    // the body gives no IPv4 or IPv6 address.
    static std::optional<QString> ipFromJsonBody(const QByteArray &body);
    static std::optional<QString> ipFromTextBody(const QByteArray &body);

private:
    QUrl m_jsonLookupUrl;
    QUrl m_textLookupUrl;
    Limits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
