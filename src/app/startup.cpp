/*
 * Collects the device record and the public IP address at the same time, waits for them up to a
 * limit, and puts the outcome into the provider container. collectStartupInfo() starts both
 * lookups and settleStartupInfo() turns their results, failures or lateness into one StartupInfo.
 * That task is then either waited for in a nested event loop or awaited behind the window by
 * startBehindWindow(). Failures end in one debug line and the default values instead of reaching
 * the caller.
 */
#include "app/startup.h"

#include "core/device/device_providers.h"
#include "core/storage/platform_secure_store.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTimer>

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

QString demangled(const std::type_info &type) {
    int status = 0;
    // The returned buffer is malloc'ed, hence the free() below, which also accepts null. If
    // demangling fails, the raw type name is used.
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
        // Rethrowing is the way to look inside an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        type = demangled(typeid(e));
    } catch (...) {
        // Reached by types outside std::exception: a thrown int is logged as "unknown error" with
        // type "int".
        if (const std::type_info *current = abi::__cxa_current_exception_type()) type = demangled(*current);
    }
    qDebug().noquote() << QStringLiteral("Startup info collection failed: ") + message + QStringLiteral("\n") +
                              QStringLiteral("<no stack trace; exception type ") + type + QStringLiteral(">");
}

} // namespace

namespace {

// Is handed to logFailure() as an exception_ptr, so that running out of time is logged in the same
// form as a real failure.
class StartupTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two lookups as they end, watched from the side so that the wait can stop
// at the limit without cancelling them.
struct Pending {
    // Empty while the lookup runs and also after it failed; the error pointers tell the two apart.
    std::optional<DeviceRecord> record;
    std::optional<QString> ip;
    std::exception_ptr recordError;
    std::exception_ptr ipError;
    int finished = 0;
    QPointer<QTimer> wake;

    void oneFinished() {
        // A failed lookup counts as finished too, so one failure alone does not end the wait.
        // Restarting the timer with 0 replaces the remaining limit, and the waiter resumes from
        // the event loop, not from inside the lookup that ended last.
        if (++finished == 2 && wake) wake->start(0);
    }
};

// The shared pointer is taken by value so that the coroutine frame keeps Pending alive when the
// lookup outlasts the wait. Everything is caught, since an exception escaping here would skip
// oneFinished().
QCoro::Task<void> watchRecord(QCoro::Task<DeviceRecord> task, std::shared_ptr<Pending> pending) {
    try {
        pending->record = co_await std::move(task);
    } catch (...) {
        pending->recordError = std::current_exception();
    }
    pending->oneFinished();
}

QCoro::Task<void> watchIp(QCoro::Task<QString> task, std::shared_ptr<Pending> pending) {
    try {
        pending->ip = co_await std::move(task);
    } catch (...) {
        pending->ipError = std::current_exception();
    }
    pending->oneFinished();
}

} // namespace

QCoro::Task<StartupInfo> settleStartupInfo(QCoro::Task<DeviceRecord> deviceRecord, QCoro::Task<QString> ipAddress,
                                           std::chrono::milliseconds limit) {
    auto pending = std::make_shared<Pending>();
    QTimer wake;
    wake.setSingleShot(true);
    pending->wake = &wake;
    // Dropped tasks run on to their end; they only write into `pending`.
    { auto watching = watchRecord(std::move(deviceRecord), pending); }
    { auto watching = watchIp(std::move(ipAddress), pending); }
    // Both lookups may have ended without ever suspending. Starting the timer then would overwrite
    // its zero delay with the full limit, and nothing would be left to cut the wait short.
    if (pending->finished < 2) {
        wake.start(limit);
        // Awaiting the timer itself: QTimer::timeout is a private signal, and
        // awaiting it as a signal binds a reference to its null tag argument.
        co_await wake;
    }
    // A lookup that ends from now on finds no timer to start.
    pending->wake = nullptr;

    StartupInfo info;
    // A lookup that threw: both fallbacks, the device record's failure told first.
    if (pending->recordError || pending->ipError) {
        // Returning here also drops a value the other lookup did deliver.
        logFailure(pending->recordError ? pending->recordError : pending->ipError);
        co_return info;
    }
    if (pending->record) info.deviceRecord = std::move(*pending->record);
    if (pending->ip) info.ipAddress = std::move(*pending->ip);
    if (pending->finished < 2) {
        // Errors have returned above, so at least one value is missing here. With the record in,
        // the address missing and a limit of 3000, the text is "public IP not settled within 3000
        // ms".
        const QString late = !pending->record && !pending->ip ? QStringLiteral("device record and public IP")
                             : !pending->record               ? QStringLiteral("device record")
                                                              : QStringLiteral("public IP");
        logFailure(std::make_exception_ptr(
            StartupTimeout(QStringLiteral("%1 not settled within %2 ms").arg(late).arg(limit.count()).toStdString())));
    }
    co_return info;
}

StartupEnvironment startupEnvironment(const AppSettings &settings, std::shared_ptr<SecureStore> keychain) {
    StartupEnvironment environment;
    // The platform store is created only when the caller passed none.
    environment.keychain = keychain ? std::move(keychain) : createPlatformSecureStore();
    environment.ipLookupJsonUrl = settings.ipLookupJsonUrl;
    environment.ipLookupTextUrl = settings.ipLookupTextUrl;
    return environment;
}

namespace {

// The parameter lives in the coroutine frame and so keeps the service alive until collect() ends.
// A task taken straight from devices->collect() would not hold it once collectStartupInfo() has
// returned.
QCoro::Task<DeviceRecord> collectRecord(std::shared_ptr<DeviceInfoService> devices) {
    co_return co_await devices->collect();
}

QCoro::Task<QString> fetchIp(std::shared_ptr<NetworkInfoService> network) {
    co_return co_await network->fetchPublicIp();
}

} // namespace

QCoro::Task<StartupInfo> collectStartupInfo(StartupEnvironment environment) {
    // Shared with the lookups: one still running at the limit keeps its service.
    auto devices = std::make_shared<DeviceInfoService>(environment.keychain, environment.platform);
    auto network = std::make_shared<NetworkInfoService>(environment.ipLookupJsonUrl, environment.ipLookupTextUrl,
                                                        environment.limits);
    // Tasks start running when created: both lookups are under way before the
    // first await.
    QCoro::Task<DeviceRecord> deviceRecord = collectRecord(devices);
    // Both tasks have to exist before either is awaited; awaiting the first one here would add
    // their durations together.
    QCoro::Task<QString> ipAddress = fetchIp(network);
    co_return co_await settleStartupInfo(std::move(deviceRecord), std::move(ipAddress), environment.limit);
}

namespace {

QCoro::Task<StartupInfo> collectOrFallBack(QCoro::Task<StartupInfo> collection) {
    try {
        co_return co_await std::move(collection);
    } catch (...) {
        logFailure(std::current_exception());
    }
    co_return StartupInfo{};
}

} // namespace

StartupInfo collectStartupInfoBlocking(const AppSettings &settings) {
    return waitForStartupInfo(collectStartupInfo(startupEnvironment(settings)));
}

StartupInfo waitForStartupInfo(QCoro::Task<StartupInfo> collection) {
    // Shared, not plain locals: if the loop is ended from elsewhere, such as by the application
    // quitting, the coroutine may still write its result after this function has returned.
    auto info = std::make_shared<StartupInfo>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    // Captures nothing on purpose: parameters are copied into the coroutine frame, while captures
    // would stay in the lambda object and die with it.
    auto run = [](QCoro::Task<StartupInfo> task, std::shared_ptr<StartupInfo> out, std::shared_ptr<bool> finished,
                  QPointer<QEventLoop> quit) -> QCoro::Task<void> {
        *out = co_await collectOrFallBack(std::move(task));
        *finished = true;
        if (quit) quit->quit();
    };
    QCoro::Task<void> running = run(std::move(collection), info, done, guard);
    // A collection that finished without suspending has already called quit(), which does nothing
    // before exec(); entering the loop then would wait forever.
    if (!*done) loop.exec();
    // Still the defaults if the loop was left before the collection ended.
    return *info;
}

// The container is held by reference across the await and must outlive the returned task.
QCoro::Task<void> startBehindWindow(ProviderContainer &container, QCoro::Task<StartupInfo> collection,
                                    std::function<void()> started) {
    const StartupInfo info = co_await collectOrFallBack(std::move(collection));
    // Has to come before started(), which may read providers that depend on these two values.
    fixStartupInfo(container, info);
    if (started) started();
}

void fixStartupInfo(ProviderContainer &container, const StartupInfo &info) {
    container.fix(deviceInfoProvider, info.deviceRecord);
    container.fix(ipAddressProvider, info.ipAddress);
}

std::vector<ProviderContainer::Override> startupOverrides(const StartupInfo &info) {
    // Counterpart of fixStartupInfo() for a container still to be created; AppServices built over
    // such a container counts as started at once.
    return {
        ProviderContainer::overrideWithValue(deviceInfoProvider, info.deviceRecord),
        ProviderContainer::overrideWithValue(ipAddressProvider, info.ipAddress),
    };
}
