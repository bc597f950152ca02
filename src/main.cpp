#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/startup.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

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

    // The device record and the IP address are settled before the window gets content.
    const StartupInfo info = collectStartupInfoBlocking(*settings);

    ProviderContainer container(startupOverrides(info));
    QQmlApplicationEngine engine;
    if (!startCrmApp(container, engine)) return 1;
    return app.exec();
}
