#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/startup.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);

    QString error;
    const std::optional<AppSettings> settings =
        AppSettings::parse(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), &error);
    if (!settings) {
        std::fprintf(stderr, "veltrincrm: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    AppSettings::setCurrent(*settings);

    // The device record and the IP address are settled before the window gets
    // content. The event loop keeps running meanwhile; every keychain call of
    // the collection is bounded by the store's time-out.
    const StartupEnvironment environment = startupEnvironment(*settings);
    StartupInfo info;
    {
        QEventLoop loop;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            info = co_await collectStartupInfo(environment);
            done = true;
            loop.quit();
        };
        QCoro::Task<void> running = run();
        if (!done) loop.exec();
    }

    ProviderContainer container(startupOverrides(info));
    QQmlApplicationEngine engine;
    if (!startCrmApp(container, engine)) return 1;
    return app.exec();
}
