#pragma once

#include "core/device/device_providers.h"
#include "core/device/device_record.h"
#include "core/network/api_client.h"
#include "core/storage/storage_providers.h"
#include "core/storage/token_storage.h"
#include "core/utils/provider_container.h"
#include "features/auth/data/models/user.h"
#include "features/auth/data/second_factor.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

// Sign-in, registration, the reset request, the current user and the stored
// session. Backend and transport failures come out as ApiException; an answer of
// an unexpected shape as JsonTypeError. Keeps no state of its own: the session
// lives in TokenStorage. Operations are virtual so that callers' tests can
// replace single calls.
class AuthRepository {
public:
    AuthRepository(std::shared_ptr<ApiClient> client, std::shared_ptr<TokenStorage> storage, DeviceRecord device,
                   QString ipAddress);
    virtual ~AuthRepository();

    // Fetches and stores the token, then the user (a fallback built from `email`
    // when /auth/me fails for any reason but a refused token, which fails the
    // sign-in: the token is gone by then), stores the user and returns it.
    // The two keychain writes are started, not waited for (see TokenStorage):
    // the user is returned while they may still run.
    // `secondFactor` goes last in the body; without it the body is the plain sign-in.
    virtual QCoro::Task<User> login(QString email, QString password,
                                    std::optional<SecondFactor> secondFactor = std::nullopt);
    // The registration ("register" is a C++ keyword). Stores nothing.
    virtual QCoro::Task<User> registerAccount(QString email, QString fullName, QString password);
    virtual QCoro::Task<void> forgotPassword(QString email);
    virtual QCoro::Task<User> me();
    // Restores the session at start; none without a token or with an expired one
    // (the session is then cleared), or when /auth/me refuses the token. Any
    // other failure of /auth/me (offline, 500) falls back to the cached user.
    virtual QCoro::Task<std::optional<User>> currentUser();
    // Clears the stored session, then (not awaited, failures ignored) ends the
    // session of the token it held at the backend: GET /auth/sessions names
    // the current one, DELETE /auth/sessions/<id> ends it.
    virtual QCoro::Task<void> logout();
    virtual QCoro::Task<void> cacheUser(User user);

    // Only a three-segment token with an integer `exp` in the past is expired;
    // anything that cannot be decoded counts as valid, so the backend decides.
    static bool isExpired(const QString &token,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // platform, model, os_version, app_version, device_id in this order; null for a missing key.
    nlohmann::ordered_json devicePayload() const;
    const QString &ipAddress() const { return m_ipAddress; }
    // The client the calls go through; its tokenRejected() ends the session.
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

private:
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<TokenStorage> m_storage;
    DeviceRecord m_device;
    QString m_ipAddress;
};

// Over apiClientProvider, tokenStorageProvider, deviceInfoProvider and ipAddressProvider.
extern const Provider<AuthRepository> authRepositoryProvider;
