#pragma once

#include "core/network/api_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The one error the repositories raise for backend and transport failures.
// `message` is Hungarian and shown to the user as it is.
class ApiException : public std::exception {
public:
    // Per-field messages in the order of the body's `errors` members.
    using FieldErrors = QList<QPair<QString, QString>>;

    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          std::optional<FieldErrors> errors = std::nullopt, bool twoFactorRequired = false);

    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<FieldErrors> &errors() const { return m_errors; }
    // The answer's `two_factor_required` was true: the sign-in needs a code
    // from the authenticator app or a recovery code.
    bool twoFactorRequired() const { return m_twoFactorRequired; }
    // The message for the field, or no value.
    std::optional<QString> error(const QString &field) const;
    // The message as UTF-8.
    const char *what() const noexcept override { return m_what.constData(); }

    // Maps every failure of the client to its message, status and field messages.
    static ApiException fromClientError(const ApiClientError &error);

    // Fixed messages.
    static QString timeoutMessage(); // "Időtúllépés. Ellenőrizd a kapcsolatot."
    static QString badCertificateMessage(); // "Érvénytelen szervertanúsítvány."
    static QString cancelledMessage(); // "A kérés megszakadt."
    static QString connectionFailedMessage(); // "Nem sikerült elérni a szervert."
    static QString unknownMessage(); // "Ismeretlen hiba történt."
    static QString wrongCredentialsMessage(); // "Hibás email vagy jelszó." (401 to a sign-in without a message)
    // "A munkamenet lejárt. Jelentkezz be újra.": a refused token (401 to an
    // authenticated request without a message), and what the sign-in page says
    // after such a refusal ended the session.
    static QString sessionExpiredMessage();

    // The shared exceptions of the four transport failures (no status, no field messages).
    static const ApiException &timeout();
    static const ApiException &badCertificate();
    static const ApiException &cancelled();
    static const ApiException &connectionFailed();

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<FieldErrors> m_errors;
    bool m_twoFactorRequired = false;
    QByteArray m_what;
};

// The repositories' guard around one backend call: a failure of the client comes
// out as ApiException; every other exception passes through unchanged.
//     const ApiResponse r = co_await guardApi(client->post("/auth/login", body, {{"skipAuth", true}}));
template <class T>
QCoro::Task<T> guardApi(QCoro::Task<T> call) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return;
        } else {
            co_return co_await std::move(call);
        }
    } catch (const ApiClientError &error) {
        throw ApiException::fromClientError(error);
    }
}
