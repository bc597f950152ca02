/*
 * Finds out over D-Bus whether an entry is locked, readable or absent. On Linux and FreeBSD it
 * searches the Secret Service by the entry's attributes and derives the state from the two lists
 * in the reply, or from the error's name. Elsewhere it gives a fixed answer without asking
 * anything.
 */
#include "core/storage/keyring_lock_probe.h"

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoro/QCoroSignal>

#include <memory>

using StringMap = QMap<QString, QString>;

QCoro::Task<KeyringEntryState> probeKeyringEntry(QString service, QString key, std::chrono::milliseconds timeout) {
    // The map type must be registered before it can be sent as an argument; the static does this
    // once per process.
    static const bool registered = [] {
        qDBusRegisterMetaType<StringMap>();
        return true;
    }();
    Q_UNUSED(registered);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) co_return KeyringEntryState::NoService;
    // The attributes QtKeychain gives its entries.
    const StringMap attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), key}};
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    // A call that outlasts the timeout ends in an error reply, which comes out below as Unknown.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(search, int(timeout.count())));
    if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *watcher;
    if (reply.isError()) {
        const QString name = reply.error().name();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            co_return KeyringEntryState::NoService;
        co_return KeyringEntryState::Unknown;
    }
    // SearchItems returns unlocked matches first and locked ones second. Locked is tested first,
    // so one match in each list gives Locked, and a delete is not taken as complete.
    if (!reply.argumentAt<1>().isEmpty()) co_return KeyringEntryState::Locked;
    if (!reply.argumentAt<0>().isEmpty()) co_return KeyringEntryState::Unlocked;
    co_return KeyringEntryState::Absent;
}

#else

// The other keychains report a locked state as an error of their own: their
// "not found" and "deleted" stand.
QCoro::Task<KeyringEntryState> probeKeyringEntry(QString, QString, std::chrono::milliseconds) {
    // Absent lets KeychainSecureStore::read return no value and remove end without throwing.
    co_return KeyringEntryState::Absent;
}

#endif
