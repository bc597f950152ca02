#include "core/network/api_exception.h"

// First cut: the interface only; the mapping follows.

ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<FieldErrors> errors)
    : m_message(std::move(message)), m_statusCode(statusCode), m_errors(std::move(errors)),
      m_what(m_message.toUtf8()) {}

std::optional<QString> ApiException::error(const QString &field) const {
    if (!m_errors) return std::nullopt;
    for (const auto &e : *m_errors)
        if (e.first == field) return e.second;
    return std::nullopt;
}

QString ApiException::timeoutMessage() { return QStringLiteral("Időtúllépés. Ellenőrizd a kapcsolatot."); }
QString ApiException::badCertificateMessage() { return QStringLiteral("Érvénytelen szervertanúsítvány."); }
QString ApiException::cancelledMessage() { return QStringLiteral("A kérés megszakadt."); }
QString ApiException::connectionFailedMessage() { return QStringLiteral("Nem sikerült elérni a szervert."); }
QString ApiException::unknownMessage() { return QStringLiteral("Ismeretlen hiba történt."); }
QString ApiException::wrongCredentialsMessage() { return QStringLiteral("Hibás email vagy jelszó."); }

const ApiException &ApiException::timeout() {
    static const ApiException e(timeoutMessage());
    return e;
}
const ApiException &ApiException::badCertificate() {
    static const ApiException e(badCertificateMessage());
    return e;
}
const ApiException &ApiException::cancelled() {
    static const ApiException e(cancelledMessage());
    return e;
}
const ApiException &ApiException::connectionFailed() {
    static const ApiException e(connectionFailedMessage());
    return e;
}

ApiException ApiException::fromClientError(const ApiClientError &) { return ApiException(unknownMessage()); }
