/*
 * Builds the device record from three separate lookups and keeps the device identifier in the
 * secure store. In collect() each lookup has its own try block, so one that throws leaves its
 * fields at "unknown" and the others still run; the values then pass through ascii(). deviceId()
 * shares the read-or-create step but returns the text unfiltered and lets exceptions reach the
 * caller.
 */
#include "core/device/device_info_service.h"

#include "core/storage/token_storage.h"

#include <QRandomGenerator>

namespace {

const QString kUnknown = QStringLiteral("unknown");

// Free of `this`, so the lookup does not depend on the service outliving it.
QCoro::Task<QString> readOrCreateDeviceId(std::shared_ptr<SecureStore> store) {
    const QString key = QString::fromLatin1(StorageKeys::deviceId);
    const std::optional<QString> stored = co_await store->read(key);
    if (stored) co_return *stored;
    const QString created = DeviceInfoService::randomHex();
    // Awaited before the return: if the write throws, the caller never gets an identifier that was
    // not stored.
    co_await store->write(key, created);
    co_return created;
}

} // namespace

DeviceInfoService::DeviceInfoService(std::shared_ptr<SecureStore> store, Platform platform)
    : m_store(std::move(store)), m_platform(std::move(platform)) {}

QCoro::Task<DeviceRecord> DeviceInfoService::collect() {
    // Copied before the first co_await, so nothing after it reads members of a service that may be
    // gone.
    const auto store = m_store;
    const Platform platform = m_platform;

    QString appVersion = kUnknown;
    try {
        appVersion = platform.applicationVersion();
    } catch (...) {}

    QString platformName = kUnknown;
    QString model = kUnknown;
    QString osVersion = kUnknown;
    try {
        const DeviceDescription description = platform.describeDevice();
        platformName = description.platform;
        model = description.model;
        osVersion = description.osVersion;
    } catch (...) {}

    QString id = kUnknown;
    try {
        id = co_await readOrCreateDeviceId(store);
    } catch (...) {
        // Unreadable keychain or a failed write: this run goes without an id.
    }

    co_return DeviceRecord{
        {QStringLiteral("platform"), ascii(platformName)}, {QStringLiteral("model"), ascii(model)},
        {QStringLiteral("os_version"), ascii(osVersion)},  {QStringLiteral("app_version"), ascii(appVersion)},
        {QStringLiteral("device_id"), ascii(id)},
    };
}

QCoro::Task<QString> DeviceInfoService::deviceId() { co_return co_await readOrCreateDeviceId(m_store); }

QString DeviceInfoService::ascii(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar unit : text) {
        // Each half of a surrogate pair is a unit of its own and falls out here.
        if (unit.unicode() >= 32 && unit.unicode() <= 126) kept.append(unit);
    }
    // Trimmed after the filter, since dropping a character can bare a blank: "é Mac" becomes "
    // Mac", then "Mac".
    kept = kept.trimmed();
    return kept.isEmpty() ? kUnknown : kept;
}

QString DeviceInfoService::randomHex() {
    QString hex;
    hex.reserve(32);
    QRandomGenerator *random = QRandomGenerator::system();
    // Two digits per byte, zero-padded: 10 gives "0a", so 16 bytes make 32 digits.
    for (int i = 0; i < 16; ++i) hex += QStringLiteral("%1").arg(random->bounded(256), 2, 16, QLatin1Char('0'));
    return hex;
}
