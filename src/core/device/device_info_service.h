#pragma once

#include "core/device/device_record.h"
#include "core/device/platform_info.h"
#include "core/storage/secure_store.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Describes this installation to the backend: platform, model, OS and app
// versions, and the device identifier kept in the keychain.
// The platform lookups of the device record; tests replace them. Each may throw.
struct DevicePlatform {
    std::function<QString()> applicationVersion = platform_info::applicationVersion;
    std::function<DeviceDescription()> describeDevice = platform_info::describeDevice;
};

class DeviceInfoService {
public:
    using Platform = DevicePlatform;

    explicit DeviceInfoService(std::shared_ptr<SecureStore> store, Platform platform = Platform());

    // The five-key record. Never fails: whatever cannot be found reads "unknown".
    QCoro::Task<DeviceRecord> collect();

    // The stored identifier (also an empty one), else a new one written first.
    // Throws when the keychain read or the write of a new identifier fails.
    QCoro::Task<QString> deviceId();

    // Printable ASCII only (code units 32..126), trimmed, "unknown" when empty.
    static QString ascii(const QString &text);
    // 16 bytes from the system's secure random source as 32 lower-case hex digits.
    static QString randomHex();

private:
    std::shared_ptr<SecureStore> m_store;
    Platform m_platform;
};
