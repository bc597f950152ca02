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

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// What start-up learns about the machine before the window gets content.
struct StartupInfo {
    DeviceRecord deviceRecord; // empty after a failed collection
    QString ipAddress = QStringLiteral("0.0.0.0");
};

// How long start-up waits for the two lookups together before their fallbacks
// decide. The window is up meanwhile; the pages wait for this.
inline constexpr std::chrono::milliseconds kStartupCollectionLimit{3000};

struct StartupEnvironment {
    std::shared_ptr<SecureStore> keychain; // where device_id lives
    QUrl ipLookupJsonUrl;
    QUrl ipLookupTextUrl;
    NetworkInfoService::Limits limits;
    DeviceInfoService::Platform platform;
    std::chrono::milliseconds limit = kStartupCollectionLimit; // for the whole collection
};

// The environment of a real run: the given keychain (the system's when none)
// and the configured lookups.
StartupEnvironment startupEnvironment(const AppSettings &settings, std::shared_ptr<SecureStore> keychain = nullptr);

// The whole collection for a real run, waited for in a nested event loop (the
// loop keeps running; the collection is bounded by its limit).
StartupInfo collectStartupInfoBlocking(const AppSettings &settings);
// Waits for `collection` in a nested event loop; the fallbacks (and the one
// debug line) when it throws, so the loop always ends.
StartupInfo waitForStartupInfo(QCoro::Task<StartupInfo> collection);

// Starts the device-record collection and the public-IP lookup together and
// settles them within the environment's limit. Never fails.
QCoro::Task<StartupInfo> collectStartupInfo(StartupEnvironment environment);

// Waits for both started lookups, at most `limit`. If either fails, both
// fallbacks stay; a lookup still running at the limit gets its own fallback,
// while one that finished is kept. Either way one debug line says why. Never
// fails. The lookups left running go on in the background, unobserved.
QCoro::Task<StartupInfo> settleStartupInfo(QCoro::Task<DeviceRecord> deviceRecord, QCoro::Task<QString> ipAddress,
                                           std::chrono::milliseconds limit = std::chrono::hours(24));

// Runs the collection behind the window: fixes the result into `container`
// (deviceInfoProvider, ipAddressProvider) and then calls `started`. A
// collection that throws ends in the fallbacks, never in a wait that does
// not end.
QCoro::Task<void> startBehindWindow(ProviderContainer &container, QCoro::Task<StartupInfo> collection,
                                    std::function<void()> started);

// Fixes the two values into a container created without them.
void fixStartupInfo(ProviderContainer &container, const StartupInfo &info);

// The fixed values the container is created with: the device record and the IP
// address, nothing else.
std::vector<ProviderContainer::Override> startupOverrides(const StartupInfo &info);
