#include "app/startup.h"

#include "core/device/device_providers.h"
#include "core/storage/keychain_secure_store.h"

#include <QDebug>
#include <QEventLoop>

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

QString demangled(const std::type_info &type) {
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return text;
}

// A C++ exception carries no stack trace; its type is the best pointer back.
void logFailure(const std::exception_ptr &error) {
    QString message = QStringLiteral("unknown error");
    QString type = QStringLiteral("unknown type");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        type = demangled(typeid(e));
    } catch (...) {
        if (const std::type_info *current = abi::__cxa_current_exception_type()) type = demangled(*current);
    }
    qDebug().noquote() << QStringLiteral("Startup info collection failed: ") + message + QStringLiteral("\n") +
                              QStringLiteral("<no stack trace; exception type ") + type + QStringLiteral(">");
}

} // namespace

QCoro::Task<StartupInfo> settleStartupInfo(QCoro::Task<DeviceRecord> deviceRecord, QCoro::Task<QString> ipAddress) {
    StartupInfo info;
    std::exception_ptr firstError;
    std::optional<DeviceRecord> record;
    std::optional<QString> ip;
    // Both are awaited to the end, also when the first one failed.
    try {
        record = co_await std::move(deviceRecord);
    } catch (...) {
        firstError = std::current_exception();
    }
    try {
        ip = co_await std::move(ipAddress);
    } catch (...) {
        if (!firstError) firstError = std::current_exception();
    }
    if (firstError) {
        logFailure(firstError);
        co_return info;
    }
    info.deviceRecord = std::move(*record);
    info.ipAddress = std::move(*ip);
    co_return info;
}

StartupEnvironment startupEnvironment(const AppSettings &settings) {
    StartupEnvironment environment;
    environment.keychain = std::make_shared<KeychainSecureStore>();
    environment.ipLookupJsonUrl = settings.ipLookupJsonUrl;
    environment.ipLookupTextUrl = settings.ipLookupTextUrl;
    return environment;
}

QCoro::Task<StartupInfo> collectStartupInfo(StartupEnvironment environment) {
    DeviceInfoService devices(environment.keychain, environment.platform);
    NetworkInfoService network(environment.ipLookupJsonUrl, environment.ipLookupTextUrl, environment.limits);
    // Tasks start running when created: both lookups are under way before the
    // first await.
    QCoro::Task<DeviceRecord> deviceRecord = devices.collect();
    QCoro::Task<QString> ipAddress = network.fetchPublicIp();
    co_return co_await settleStartupInfo(std::move(deviceRecord), std::move(ipAddress));
}

StartupInfo collectStartupInfoBlocking(const AppSettings &settings) {
    const StartupEnvironment environment = startupEnvironment(settings);
    StartupInfo info;
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        info = co_await collectStartupInfo(environment);
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = run();
    if (!done) loop.exec();
    return info;
}

std::vector<ProviderContainer::Override> startupOverrides(const StartupInfo &info) {
    return {
        ProviderContainer::overrideWithValue(deviceInfoProvider, info.deviceRecord),
        ProviderContainer::overrideWithValue(ipAddressProvider, info.ipAddress),
    };
}
