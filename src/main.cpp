#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/render_backend.h"
#include "app/startup.h"
#include "core/storage/platform_secure_store.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    applyRenderBackend();
    // Qt's own texts, dates and numbers in Hungarian: see startCrmApp.

    QString error;
    const std::optional<AppSettings> settings =
        AppSettings::parse(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), &error);
    if (!settings) {
        std::fprintf(stderr, "veltrincrm: %s\n", error.toLocal8Bit().constData());
        return 2;
    }

    // The window comes up at once; the device record and the IP address are
    // collected behind it and fixed into the container before the pages start.
    ProviderContainer container({ProviderContainer::overrideWithValue(appSettingsProvider, *settings)});
    QQmlApplicationEngine engine;
    auto startup = startCrmAppBehindWindow(container, engine, [&] {
        return collectStartupInfo(startupEnvironment(*settings, container.readShared(secureStoreProvider)));
    });
    if (!startup) return 1;
    const int code = app.exec();
    // A sign-in's keychain writes may still be on their way when the window closes.
    finishPendingKeychainWork(std::chrono::seconds(3));
    return code;
}
