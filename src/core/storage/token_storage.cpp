#include "core/storage/token_storage.h"

using nlohmann::ordered_json;

TokenStorage::TokenStorage(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) {}

QCoro::Task<void> TokenStorage::save(QString key, QString value) {
    try {
        co_await m_store->write(key, value);
    } catch (...) {
        // A failed write is ignored by design, whatever the store threw.
    }
}

QCoro::Task<std::optional<QString>> TokenStorage::load(QString key) {
    try {
        co_return co_await m_store->read(key);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> TokenStorage::saveAccessToken(QString token) {
    co_await save(QString::fromLatin1(StorageKeys::accessToken), token);
}

QCoro::Task<std::optional<QString>> TokenStorage::readAccessToken() {
    co_return co_await load(QString::fromLatin1(StorageKeys::accessToken));
}

QCoro::Task<void> TokenStorage::saveUser(ordered_json user) {
    std::string text;
    try {
        text = user.dump();
    } catch (const std::exception &) {
        co_return; // cannot be encoded: treated like a failed write
    }
    co_await save(QString::fromLatin1(StorageKeys::authUser), QString::fromStdString(text));
}

QCoro::Task<std::optional<ordered_json>> TokenStorage::readUser() {
    const auto text = co_await load(QString::fromLatin1(StorageKeys::authUser));
    if (!text) co_return std::nullopt;
    const ordered_json parsed = ordered_json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) co_return std::nullopt;
    co_return parsed;
}

QCoro::Task<void> TokenStorage::saveAvatar(QString base64) {
    co_await save(QString::fromLatin1(StorageKeys::avatarImage), base64);
}

QCoro::Task<std::optional<QString>> TokenStorage::readAvatar() {
    co_return co_await load(QString::fromLatin1(StorageKeys::avatarImage));
}

QCoro::Task<void> TokenStorage::saveThemeMode(QString mode) {
    co_await save(QString::fromLatin1(StorageKeys::themeMode), mode);
}

QCoro::Task<std::optional<QString>> TokenStorage::readThemeMode() {
    co_return co_await load(QString::fromLatin1(StorageKeys::themeMode));
}

QCoro::Task<void> TokenStorage::clear() {
    // Held by the task itself: callers may let it run past this object.
    const std::shared_ptr<SecureStore> store = m_store;
    try {
        co_await store->remove(QString::fromLatin1(StorageKeys::accessToken));
        co_await store->remove(QString::fromLatin1(StorageKeys::authUser));
        co_await store->remove(QString::fromLatin1(StorageKeys::avatarImage));
    } catch (...) {
        // The first failure ends the sequence; the keys after it stay.
    }
}
