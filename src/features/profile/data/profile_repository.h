#pragma once

#include "core/network/api_client.h"
#include "core/utils/provider_container.h"
#include "features/auth/data/models/user.h"
#include "features/profile/data/models/active_session.h"
#include "features/profile/data/models/two_factor_setup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>

// The profile area's backend calls: name, password, e-mail address, the three
// steps of two-factor authentication, the session list and signing sessions
// out. Every call carries the stored token. Backend and transport failures come
// out as ApiException; an answer of the wrong shape as JsonTypeError. Arguments
// go on the wire exactly as given. Stateless; operations are virtual so that
// callers' tests can replace single calls.
class ProfileRepository {
public:
    explicit ProfileRepository(std::shared_ptr<ApiClient> client);
    virtual ~ProfileRepository();

    // PATCH /users/me {full_name}; the backend's updated record.
    virtual QCoro::Task<User> updateProfile(QString name);
    // POST /auth/change-password {current_password, new_password}.
    virtual QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    // POST /auth/change-email {new_email, current_password}.
    virtual QCoro::Task<void> changeEmail(QString currentPassword, QString newEmail);
    // POST /auth/2fa/setup without a body.
    virtual QCoro::Task<TwoFactorSetup> setupTwoFactor();
    // POST /auth/2fa/enable {code}; the recovery codes, possibly none.
    virtual QCoro::Task<QStringList> enableTwoFactor(QString code);
    // POST /auth/2fa/disable {code}.
    virtual QCoro::Task<void> disableTwoFactor(QString code);
    // GET /auth/sessions, in the backend's order.
    virtual QCoro::Task<QList<ActiveSession>> sessions();
    // DELETE /auth/sessions/<id as one percent-encoded path segment>.
    virtual QCoro::Task<void> revokeSession(QString sessionId);
    // POST /auth/sessions/revoke-others without a body.
    virtual QCoro::Task<void> revokeOtherSessions();

    // The readers of the answers, on their own for the fuzzer and the benchmarks.
    // A bare array, or an object's `sessions` (else `items`); other bodies give
    // no sessions; a chosen member that is not an array is a JsonTypeError.
    // sessions() reads the same from the bytes (sessions_reader.h); this one
    // over a document stays as its reference.
    static QList<ActiveSession> readSessions(const nlohmann::ordered_json &body);
    // An object's `recovery_codes` in text form; absent or null gives none; a
    // member that is not an array is a JsonTypeError.
    static QStringList readRecoveryCodes(const nlohmann::ordered_json &body);
    // What those readers throw for a `member` that is not an array.
    static JsonTypeError listTypeError(const char *member);
    // `sessionId` as one path segment: everything but letters, digits and
    // "-._~" percent-encoded.
    static QString sessionPath(const QString &sessionId);

private:
    std::shared_ptr<ApiClient> m_client;
};

// Over apiClientProvider.
extern const Provider<ProfileRepository> profileRepositoryProvider;
