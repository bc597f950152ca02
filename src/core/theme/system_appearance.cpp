/*
 * Feeds one cached light/dark flag from either the desktop portal over D-Bus or the application
 * palette. Both sources end in setDark, which stores the flag and signals real changes. The portal
 * source subscribes to changes first and then reads the current value, either within a short
 * blocking wait or asynchronously, and both routes go through apply. The palette source computes
 * the flag at construction and again on each application palette change. The provider at the end
 * chooses the source at compile time.
 */
#include "core/theme/system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
} // namespace

// Returning early on an equal value lets the sources report as often as they like: a repeated
// portal signal or palette event causes no darkChanged, and so no needless theme work in
// listeners.
void SystemAppearance::setDark(bool dark) {
    if (m_dark == dark) return;
    m_dark = dark;
    emit darkChanged();
}

PortalAppearance::PortalAppearance(QObject *parent, int timeoutMs, int firstAnswerWaitMs) : SystemAppearance(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribing before the read leaves no gap in which a change could go unnoticed between the
    // answer and the subscription.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceNamespace << kColorSchemeKey;
    if (firstAnswerWaitMs > 0) {
        // This blocks the calling thread for up to firstAnswerWaitMs; a value of 0 skips it and
        // leaves the read fully asynchronous.
        const QDBusMessage answer = bus.call(read, QDBus::Block, firstAnswerWaitMs);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            apply(answer.arguments().value(0));
            return;
        }
        // No portal, or one that refuses: nothing later will answer either.
        if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply")) return;
    }
    // Reached when no blocking wait was asked for or when that wait ran out, so the same read is
    // sent again with the longer limit. The watcher is a child of this object and goes with it, so
    // the callback can't run on a destroyed appearance.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) apply(reply.value());
        w->deleteLater();
    });
}

void PortalAppearance::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value) {
    if (ns == kAppearanceNamespace && key == kColorSchemeKey) apply(value.variant());
}

void PortalAppearance::apply(const QVariant &value) {
    // Read answers a variant inside a variant; unwrap however deep it is.
    QVariant v = value;
    while (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    bool ok = false;
    // A value that doesn't convert, such as the invalid variant from an empty answer, leaves ok
    // false and the current preference unchanged.
    const uint scheme = v.toUInt(&ok);
    if (ok) setDark(isDarkValue(scheme));
}

PaletteAppearance::PaletteAppearance(QObject *parent) : SystemAppearance(parent) {
    if (qGuiApp) qGuiApp->installEventFilter(this);
    update();
}

bool PaletteAppearance::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application object sees the events of other objects too, hence the check on
    // watched. The event is passed on, not consumed.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) update();
    return SystemAppearance::eventFilter(watched, event);
}

void PaletteAppearance::update() {
    if (!qGuiApp) return;
    const QPalette palette = QGuiApplication::palette();
    // Dark means the window background is darker than its text: lightness 30 under text of 220
    // gives dark, while equal values give light.
    setDark(palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness());
}

const Provider<SystemAppearance> systemAppearanceProvider("systemAppearanceProvider", [](ProviderContainer &) {
#ifdef Q_OS_MACOS
    return std::shared_ptr<SystemAppearance>(std::make_shared<PaletteAppearance>());
#else
    return std::shared_ptr<SystemAppearance>(
        std::make_shared<PortalAppearance>(nullptr, 1500, PortalAppearance::kFirstFrameWaitMs));
#endif
});
