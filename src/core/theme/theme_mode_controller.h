#pragma once

#include "core/storage/token_storage.h"
#include "core/utils/async_value.h"
#include "core/utils/provider_container.h"

#include <QObject>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The user's appearance choice, in this order.
enum class ThemeMode { System, Light, Dark };

// The stored word of a mode: "system", "light" or "dark".
QString themeModeWord(ThemeMode mode);
// "light" and "dark" exactly; everything else (absent, other case, other text) is system.
ThemeMode themeModeFromStored(const std::optional<QString> &stored);
// The three words exactly, for callers that take a word (QML); nothing for the rest.
std::optional<ThemeMode> themeModeFromWord(const QString &word);

// Holds the theme mode for the whole run: loading until the stored word has
// been read, then a mode. Never enters an error state.
class ThemeModeController : public QObject {
    Q_OBJECT
public:
    // Starts the initial load at once.
    explicit ThemeModeController(std::shared_ptr<TokenStorage> storage, QObject *parent = nullptr);

    const AsyncValue<ThemeMode> &state() const { return m_state; }
    // The held mode, or system while loading.
    ThemeMode mode() const { return m_state.valueOr(ThemeMode::System); }

    // Shows `mode` at once, then stores its word; completes when that write has
    // finished. Writes go out one after another in call order, so the stored
    // word is always the latest choice.
    QCoro::Task<void> setMode(ThemeMode mode);

signals:
    void stateChanged();
    void writeFinished();

private:
    QCoro::Task<void> load();
    void publish(AsyncValue<ThemeMode> state);

    std::shared_ptr<TokenStorage> m_storage;
    AsyncValue<ThemeMode> m_state = AsyncValue<ThemeMode>::loading();
    bool m_chosen = false; // a setMode came before the load ended: the choice wins
    quint64 m_issuedWrites = 0; // tickets handed out to setMode calls
    quint64 m_finishedWrites = 0; // tickets whose write has finished
};

extern const Provider<ThemeModeController> themeModeControllerProvider;
