#pragma once

#include "core/storage/secure_store.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace StorageKeys {
inline constexpr const char *accessToken = "access_token";
inline constexpr const char *authUser = "auth_user";
inline constexpr const char *avatarImage = "avatar_image";
inline constexpr const char *themeMode = "theme_mode";
inline constexpr const char *deviceId = "device_id";
} // namespace StorageKeys

// The program's persistence over the keychain. Stateless, caches nothing, and
// never fails towards its callers: a failed write is ignored, a failed read is
// no value.
class TokenStorage {
public:
    explicit TokenStorage(std::shared_ptr<SecureStore> store);

    QCoro::Task<void> saveAccessToken(QString token);
    QCoro::Task<std::optional<QString>> readAccessToken();
    QCoro::Task<void> saveUser(nlohmann::ordered_json user);
    QCoro::Task<std::optional<nlohmann::ordered_json>> readUser();
    QCoro::Task<void> saveAvatar(QString base64);
    QCoro::Task<std::optional<QString>> readAvatar();
    QCoro::Task<void> saveThemeMode(QString mode);
    QCoro::Task<std::optional<QString>> readThemeMode();
    // Removes access_token, auth_user, avatar_image in this order; the first
    // failure ends the sequence. theme_mode and device_id stay.
    QCoro::Task<void> clear();

    const std::shared_ptr<SecureStore> &store() const { return m_store; }

private:
    QCoro::Task<void> save(QString key, QString value);
    QCoro::Task<std::optional<QString>> load(QString key);

    std::shared_ptr<SecureStore> m_store;
};
