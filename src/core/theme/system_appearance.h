#pragma once

#include "core/utils/provider_container.h"

#include <QDBusVariant>
#include <QObject>

// The operating system's light/dark preference, as far as it can be read.
// Light until something says otherwise; never blocks.
class SystemAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
public:
    using QObject::QObject;
    bool isDark() const { return m_dark; }

signals:
    void darkChanged();

protected:
    void setDark(bool dark);

private:
    bool m_dark = false;
};

// Linux: the desktop portal's org.freedesktop.appearance color-scheme setting,
// followed through SettingChanged. With `firstAnswerWaitMs` the first read
// waits that long for the answer (so that the first frame already has the
// preference); a missing portal answers at once, a slow one is read on
// asynchronously (bounded by `timeoutMs`) and applied when it answers.
class PortalAppearance : public SystemAppearance {
    Q_OBJECT
public:
    static constexpr int kFirstFrameWaitMs = 250;

    explicit PortalAppearance(QObject *parent = nullptr, int timeoutMs = 1500, int firstAnswerWaitMs = 0);

    // The portal's value: 1 prefers dark; 0 (no preference) and 2 (prefers light) are light.
    static bool isDarkValue(uint colorScheme) { return colorScheme == 1; }

private slots:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void apply(const QVariant &value);
};

// macOS: the application palette follows the system appearance.
class PaletteAppearance : public SystemAppearance {
    Q_OBJECT
public:
    explicit PaletteAppearance(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
};

// Picks the platform's source; tests fix a fake here.
extern const Provider<SystemAppearance> systemAppearanceProvider;
