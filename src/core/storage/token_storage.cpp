#include "core/storage/token_storage.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QCoro/QCoroTimer>

using nlohmann::ordered_json;

namespace {

bool isSessionKey(const QString &key) {
    return key == QLatin1String(StorageKeys::accessToken) || key == QLatin1String(StorageKeys::authUser) ||
           key == QLatin1String(StorageKeys::avatarImage);
}

} // namespace

TokenStorage::TokenStorage(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store)), m_memory(std::make_shared<Memory>()) {}

QCoro::Task<void> TokenStorage::save(QString key, QString value) {
    // Held by the task: a save nobody awaits may outlive this object.
    const std::shared_ptr<SecureStore> store = m_store;
    const std::shared_ptr<Memory> memory = m_memory;
    const quint64 session = memory->session;
    const quint64 mine = ++memory->saves[key];
    // Only the last save of a key speaks for it, and none from before a clear.
    const auto current = [memory, key, session, mine] {
        return memory->session == session && memory->saves.value(key) == mine;
    };
    const bool token = key == QLatin1String(StorageKeys::accessToken);
    // While it is on its way the store answers for it, not an older unsaved value.
    memory->unsaved.remove(key);
    try {
        co_await store->write(key, value);
        if (!current()) co_return;
        memory->unsaved.remove(key);
        if (token) memory->tokenUnsaved = false;
    } catch (...) {
        // A failed write is not reported to the caller; the session lives on in
        // memory, unless it was signed out or written anew while the write ran.
        if (!isSessionKey(key) || !current()) co_return;
        memory->unsaved.insert(key, value);
        if (!token) co_return;
        memory->tokenUnsaved = true;
        if (memory->noticeGiven) co_return;
        // Copied: a listener may add or drop listeners.
        const auto listeners = memory->listeners;
        for (const auto &listener : listeners) listener();
    }
}

QCoro::Task<StoredRead> TokenStorage::loadChecked(QString key) {
    const std::shared_ptr<Memory> memory = m_memory;
    StoredRead result;
    try {
        const std::optional<QString> value = co_await m_store->read(key);
        if (value) {
            result.outcome = StoredRead::Outcome::Value;
            result.value = *value;
        }
    } catch (const SecureStoreError &e) {
        result.outcome = StoredRead::Outcome::Unreadable;
        result.mayRecover = e.mayRecover();
    } catch (...) {
        result.outcome = StoredRead::Outcome::Unreadable;
    }
    // What this run wrote last wins over what the keychain kept (or could not give).
    if (const auto it = memory->unsaved.constFind(key); it != memory->unsaved.constEnd()) {
        result.outcome = StoredRead::Outcome::Value;
        result.value = it.value();
        result.mayRecover = false;
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> TokenStorage::load(QString key) {
    const StoredRead read = co_await loadChecked(std::move(key));
    if (!read.hasValue()) co_return std::nullopt;
    co_return read.value;
}

QCoro::Task<void> TokenStorage::saveAccessToken(QString token) {
    co_await save(QString::fromLatin1(StorageKeys::accessToken), token);
}

QCoro::Task<std::optional<QString>> TokenStorage::readAccessToken() {
    co_return co_await load(QString::fromLatin1(StorageKeys::accessToken));
}

QCoro::Task<StoredRead> TokenStorage::readAccessTokenChecked() {
    co_return co_await loadChecked(QString::fromLatin1(StorageKeys::accessToken));
}

QCoro::Task<StoredRead> TokenStorage::awaitAccessToken() {
    co_return co_await awaitReadable(QString::fromLatin1(StorageKeys::accessToken));
}

QCoro::Task<std::optional<QString>> TokenStorage::awaitThemeMode() {
    const StoredRead read = co_await awaitReadable(QString::fromLatin1(StorageKeys::themeMode));
    if (!read.hasValue()) co_return std::nullopt;
    co_return read.value;
}

QCoro::Task<StoredRead> TokenStorage::awaitReadable(QString key) {
    constexpr std::chrono::milliseconds pause{1000};
    const QDeadlineTimer deadline(m_patience);
    StoredRead read = co_await loadChecked(key);
    while (read.unreadable() && read.mayRecover && !deadline.hasExpired()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::min<qint64>(pause.count(), std::max<qint64>(1, deadline.remainingTime())));
        co_await timer;
        read = co_await loadChecked(key);
    }
    co_return read;
}

bool TokenStorage::keepsSessionInMemory() const { return m_memory->tokenUnsaved; }

void TokenStorage::onUnsavedSession(std::function<void()> listener) {
    m_memory->listeners.push_back(std::move(listener));
}

bool TokenStorage::takeUnsavedSessionNotice() {
    if (!m_memory->tokenUnsaved || m_memory->noticeGiven) return false;
    m_memory->noticeGiven = true;
    return true;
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
    // Signed out for this run whatever the keychain does.
    m_memory->unsaved.clear();
    m_memory->tokenUnsaved = false;
    ++m_memory->session;
    try {
        co_await store->remove(QString::fromLatin1(StorageKeys::accessToken));
        co_await store->remove(QString::fromLatin1(StorageKeys::authUser));
        co_await store->remove(QString::fromLatin1(StorageKeys::avatarImage));
    } catch (...) {
        // The first failure ends the sequence; the keys after it stay.
    }
}
