#include "core/network/api_exception.h"

#include <QStringList>

using nlohmann::ordered_json;

namespace {

// Text form of a JSON value: a text is itself, numbers in decimal, true/false,
// null as "null"; objects and arrays as their compact JSON.
QString textForm(const ordered_json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // With `replace`, bytes that are not valid UTF-8 come out as U+FFFD; the default handler would
    // throw from inside the error mapping.
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QString messageFrom(const ordered_json &body) {
    const auto detail = body.find("detail");
    if (detail != body.end()) {
        if (detail->is_string()) return textForm(*detail);
        if (detail->is_array() && !detail->empty()) {
            QStringList lines;
            for (const auto &element : *detail) {
                const auto msg = element.is_object() ? element.find("msg") : element.end();
                lines << (element.is_object() && msg != element.end() && !msg->is_null() ? textForm(*msg)
                                                                                         : textForm(element));
            }
            return lines.join(QLatin1Char('\n'));
        }
    }
    for (const char *key : {"message", "error"}) {
        const auto member = body.find(key);
        if (member != body.end() && !member->is_null()) return textForm(*member);
    }
    return ApiException::unknownMessage();
}

// No value means that `errors` is missing or not an object; an empty object gives an empty list
// instead. For example, {"email":["a","b"]} becomes the pair "email" and "a, b".
std::optional<ApiException::FieldErrors> fieldErrorsFrom(const ordered_json &body) {
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object()) return std::nullopt;
    ApiException::FieldErrors fields;
    for (const auto &[name, value] : errors->items()) {
        QString text;
        if (value.is_array()) {
            QStringList parts;
            for (const auto &element : value) parts << textForm(element);
            text = parts.join(QStringLiteral(", "));
        } else {
            text = textForm(value);
        }
        fields.append({QString::fromStdString(name), text});
    }
    return fields;
}

} // namespace

ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<FieldErrors> errors,
                           bool twoFactorRequired)
    : m_message(std::move(message)),
      m_statusCode(statusCode),
      m_errors(std::move(errors)),
      m_twoFactorRequired(twoFactorRequired),
      m_what(m_message.toUtf8()) {}

// The first entry with this name wins. No value stands both for an answer without field errors and
// for a field that has none.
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
QString ApiException::sessionExpiredMessage() { return QStringLiteral("A munkamenet lejárt. Jelentkezz be újra."); }

// Built on first use and kept until the program ends, so the reference stays valid.
// `fromClientError` returns a copy of it.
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

ApiException ApiException::fromClientError(const ApiClientError &error) {
    using Kind = ApiClientError::Kind;
    switch (error.kind()) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout: return timeout();
    case Kind::BadCertificate: return badCertificate();
    case Kind::Cancelled: return cancelled();
    case Kind::ConnectionError: return connectionFailed();
    case Kind::BadResponse:
    case Kind::Unknown: break;
    }
    const auto &response = error.response();
    if (!response) return ApiException(unknownMessage());
    const ordered_json &body = response->data;
    if (!body.is_object()) return ApiException(unknownMessage(), response->status);
    QString message = messageFrom(body);
    // A refused sign-in means wrong credentials; a refused token, an ended session.
    if (response->status == 401 && message == unknownMessage())
        message = error.request().skipsAuth() ? wrongCredentialsMessage() : sessionExpiredMessage();
    // Only the boolean true counts, like skipAuth.
    const auto flag = body.find("two_factor_required");
    const bool twoFactorRequired = flag != body.end() && flag->is_boolean() && flag->get<bool>();
    return ApiException(message, response->status, fieldErrorsFrom(body), twoFactorRequired);
}
