/*
 * Holds the chosen theme mode and keeps its stored word in step. Construction starts an
 * asynchronous load, and setMode publishes a choice straight away and then waits for its turn to
 * write it. Both coroutines may outlive the controller, so they check a QPointer after each
 * suspension and hold their own reference to the storage.
 */
#include "core/theme/theme_mode_controller.h"

#include "core/storage/storage_providers.h"

#include <QPointer>
#include <QCoro/QCoroSignal>

QString themeModeWord(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromStored(const std::optional<QString> &stored) {
    if (!stored) return ThemeMode::System;
    if (*stored == QLatin1String("light")) return ThemeMode::Light;
    if (*stored == QLatin1String("dark")) return ThemeMode::Dark;
    return ThemeMode::System;
}

std::optional<ThemeMode> themeModeFromWord(const QString &word) {
    if (word == QLatin1String("system")) return ThemeMode::System;
    if (word == QLatin1String("light")) return ThemeMode::Light;
    if (word == QLatin1String("dark")) return ThemeMode::Dark;
    return std::nullopt;
}

ThemeModeController::ThemeModeController(std::shared_ptr<TokenStorage> storage, QObject *parent)
    : QObject(parent), m_storage(std::move(storage)) {
    // The task runs without being awaited; its result arrives through stateChanged.
    load();
}

void ThemeModeController::publish(AsyncValue<ThemeMode> state) {
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> ThemeModeController::load() {
    QPointer<ThemeModeController> self(this);
    const std::shared_ptr<TokenStorage> storage = m_storage;
    // A locked keyring that the person unlocks soon still gives the stored mode.
    const std::optional<QString> stored = co_await storage->awaitThemeMode();
    // A choice made while the read was pending is newer than the stored word, so the late answer
    // is dropped.
    if (!self || m_chosen) co_return;
    publish(AsyncValue<ThemeMode>::data(themeModeFromStored(stored)));
}

QCoro::Task<void> ThemeModeController::setMode(ThemeMode mode) {
    QPointer<ThemeModeController> self(this);
    m_chosen = true;
    publish(AsyncValue<ThemeMode>::data(mode));

    // Tickets keep the writes in call order. With two quick calls, ticket 1 passes at once since 0
    // + 1 equals 1, while ticket 2 waits until m_finishedWrites is 1.
    const quint64 ticket = ++m_issuedWrites;
    const std::shared_ptr<TokenStorage> storage = m_storage;
    // writeFinished wakes all the waiting calls, so each checks again and those whose turn hasn't
    // come go back to waiting.
    while (m_finishedWrites + 1 != ticket) {
        co_await qCoro(this, &ThemeModeController::writeFinished);
        if (!self) co_return;
    }
    co_await storage->saveThemeMode(themeModeWord(mode));
    if (!self) co_return;
    // Must be set before the signal is delivered, or the next writer would wake, find the old
    // count and wait again.
    m_finishedWrites = ticket;
    // Queued, so the next writer starts from the event loop rather than inside this one.
    QMetaObject::invokeMethod(this, &ThemeModeController::writeFinished, Qt::QueuedConnection);
}

const Provider<ThemeModeController>
    themeModeControllerProvider("themeModeControllerProvider", [](ProviderContainer &c) {
        return std::make_shared<ThemeModeController>(c.readShared(themeStorageProvider));
    });
