#pragma once

#include "core/storage/secure_store.h"

#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace StorageKeys {
inline constexpr const char *accessToken = "access_token";
inline constexpr const char *authUser = "auth_user";
inline constexpr const char *avatarImage = "avatar_image";
inline constexpr const char *themeMode = "theme_mode";
inline constexpr const char *deviceId = "device_id";
} // namespace StorageKeys

// What a read of the keychain found: a value, nothing stored, or no answer.
struct StoredRead {
    enum class Outcome { Value, Absent, Unreadable };
    Outcome outcome = Outcome::Absent;
    QString value;
    bool mayRecover = false; // unreadable for now: the keyring is locked or silent

    bool hasValue() const { return outcome == Outcome::Value; }
    bool unreadable() const { return outcome == Outcome::Unreadable; }
};

// The program's persistence over the keychain. Never fails towards its callers:
// a failed write is ignored, a failed read is no value.
//
// The session (token, user record, picture) is the exception to "caches
// nothing": a session value whose write failed is kept in memory for the run,
// so that a sign-in without a working keychain still works until the app
// closes. `clear` drops those too, and a write that fails after a `clear`
// started brings nothing back.
//
// A save may be started without waiting for it: the keychain applies
// operations in the order they were started, and the store below answers
// reads of a key being written with the value on its way.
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

    // The token read that tells an absent token from an unreadable keychain,
    // for the callers that decide about deleting and signing in.
    QCoro::Task<StoredRead> readAccessTokenChecked();
    // Reads the token, and while the keychain is locked or does not answer
    // reads again every second until the unlock patience (a minute) has passed:
    // the person may be typing the keyring's password. A keychain that is
    // simply missing is not waited for.
    QCoro::Task<StoredRead> awaitAccessToken();
    // The theme mode, waited for the same way (the window shows the system's
    // mode meanwhile); no value when absent or still unreadable.
    QCoro::Task<std::optional<QString>> awaitThemeMode();
    void setUnlockPatience(std::chrono::milliseconds patience) { m_patience = patience; }

    // True once a sign-in token could not be written to the keychain this run
    // (it lives in memory only).
    bool keepsSessionInMemory() const;
    // True the first time it is asked after that happened: the person is told once.
    bool takeUnsavedSessionNotice();
    // Called when a sign-in token turns out not to be stored (its write may end
    // after the sign-in did), so the notice is not left waiting for a page change.
    void onUnsavedSession(std::function<void()> listener);

    const std::shared_ptr<SecureStore> &store() const { return m_store; }

private:
    struct Memory {
        QHash<QString, QString> unsaved; // session keys whose write failed
        bool tokenUnsaved = false;
        bool noticeGiven = false;
        quint64 session = 0; // bumped by clear: older writes no longer speak for the session
        QHash<QString, quint64> saves; // bumped by every save of the key
        std::vector<std::function<void()>> listeners;
    };

    QCoro::Task<void> save(QString key, QString value);
    QCoro::Task<std::optional<QString>> load(QString key);
    QCoro::Task<StoredRead> loadChecked(QString key);
    QCoro::Task<StoredRead> awaitReadable(QString key);

    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<Memory> m_memory;
    std::chrono::milliseconds m_patience{std::chrono::minutes(1)};
};
