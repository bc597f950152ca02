#pragma once

#include "core/device/device_info_service.h"
#include "core/device/device_record.h"
#include "core/device/network_info_service.h"
#include "core/storage/secure_store.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

// What start-up learns about the machine before the window gets content.
struct StartupInfo {
    DeviceRecord deviceRecord;                           // empty after a failed collection
    QString ipAddress = QStringLiteral("0.0.0.0");
};

struct StartupEnvironment {
    std::shared_ptr<SecureStore> keychain; // where device_id lives
    QUrl ipLookupJsonUrl;
    QUrl ipLookupTextUrl;
    NetworkInfoService::Limits limits;
    DeviceInfoService::Platform platform;
};

// The environment of a real run: the system keychain and the configured lookups.
StartupEnvironment startupEnvironment(const AppSettings &settings);

// The whole collection for a real run, waited for in a nested event loop (the
// loop keeps running; every keychain call is bounded by the store's time-out).
StartupInfo collectStartupInfoBlocking(const AppSettings &settings);

// Starts the device-record collection and the public-IP lookup together, waits
// for both and settles them. Never fails.
QCoro::Task<StartupInfo> collectStartupInfo(StartupEnvironment environment);

// Waits for both started lookups. If either fails, both fallbacks stay and one
// debug line says why. Never fails.
QCoro::Task<StartupInfo> settleStartupInfo(QCoro::Task<DeviceRecord> deviceRecord, QCoro::Task<QString> ipAddress);

// The fixed values the container is created with: the device record and the IP
// address, nothing else.
std::vector<ProviderContainer::Override> startupOverrides(const StartupInfo &info);
