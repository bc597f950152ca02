#include "core/device/network_info_service.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <nlohmann/json.hpp>

namespace {

struct LookupAnswer {
    bool ok = false; // finished without error, status 200..299
    QByteArray body;
};

// One GET under the two limits. The connect limit runs until the request has
// been sent; from then on the receive limit restarts with every bit of data.
QCoro::Task<LookupAnswer> lookup(QNetworkAccessManager *manager, QUrl url, NetworkInfoService::Limits limits) {
    QNetworkRequest request(url);
    QNetworkReply *reply = manager->get(request);
    // The timer lives with the reply: a time-out aborts the reply, which resumes
    // this coroutine from inside the timer's own signal.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const auto receiving = [timer, limits] { timer->start(limits.receive); };
    QObject::connect(reply, &QNetworkReply::requestSent, timer, receiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, receiving);
    QObject::connect(reply, &QNetworkReply::readyRead, timer, receiving);
    timer->start(limits.connect);

    co_await reply;

    timer->stop();
    LookupAnswer answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    if (reply->isOpen()) answer.body = reply->readAll(); // closed after an abort
    reply->deleteLater();
    co_return answer;
}

// Four decimal parts 0-255 without leading zeros (no octal or shortened forms).
bool isIpv4(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0')))) return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

bool isIpv6(const QString &text) {
    if (!text.contains(QLatin1Char(':'))) return false;
    // Hex groups, colons and an embedded IPv4 tail only: no zone, brackets or blanks.
    for (const QChar c : text)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') || c == QLatin1Char('.')))
            return false;
    const int lastColon = text.lastIndexOf(QLatin1Char(':'));
    const QString tail = text.mid(lastColon + 1);
    if (tail.contains(QLatin1Char('.')) && !isIpv4(tail)) return false;
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// A captive portal's page or an address with text around it is not an address.
std::optional<QString> ipAddressOrNothing(const QString &text) {
    if (isIpv4(text) || isIpv6(text)) return text;
    return std::nullopt;
}

} // namespace

std::optional<QString> NetworkInfoService::ipFromJsonBody(const QByteArray &answer) {
    // Whatever content type the service names: only the body decides.
    const auto body =
        nlohmann::ordered_json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    const auto ip = body.find("ip");
    if (ip == body.end() || !ip->is_string()) return std::nullopt;
    // Not trimmed: only an address exactly as written counts.
    return ipAddressOrNothing(QString::fromStdString(ip->get<std::string>()));
}

std::optional<QString> NetworkInfoService::ipFromTextBody(const QByteArray &answer) {
    return ipAddressOrNothing(QString::fromUtf8(answer).trimmed());
}

NetworkInfoService::NetworkInfoService(QUrl jsonLookupUrl, QUrl textLookupUrl, Limits limits)
    : m_jsonLookupUrl(std::move(jsonLookupUrl)),
      m_textLookupUrl(std::move(textLookupUrl)),
      m_limits(limits),
      m_manager(std::make_unique<QNetworkAccessManager>()) {}

NetworkInfoService::~NetworkInfoService() = default;

QCoro::Task<QString> NetworkInfoService::fetchPublicIp() {
    QUrl jsonUrl = m_jsonLookupUrl;
    if (jsonUrl.path().isEmpty()) jsonUrl.setPath(QStringLiteral("/"));
    jsonUrl.setQuery(QStringLiteral("format=json"));
    QUrl textUrl = m_textLookupUrl;
    if (textUrl.path().isEmpty()) textUrl.setPath(QStringLiteral("/"));
    textUrl.setQuery(QString());

    const LookupAnswer first = co_await lookup(m_manager.get(), jsonUrl, m_limits);
    if (const auto ip = first.ok ? ipFromJsonBody(first.body) : std::nullopt) co_return *ip;

    // Asked only once the first attempt has ended, whatever its outcome.
    const LookupAnswer second = co_await lookup(m_manager.get(), textUrl, m_limits);
    if (const auto ip = second.ok ? ipFromTextBody(second.body) : std::nullopt) co_return *ip;
    co_return QStringLiteral("0.0.0.0");
}
