#include "app/crm_app.h"

#include "app/app_services.h"
#include "app/toolkit_locale.h"
#include "core/theme/brand_logo_art.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>

bool startCrmApp(ProviderContainer &container, QQmlApplicationEngine &engine) {
    // Qt's own panels speak Hungarian too: texts, dates and numbers.
    installHungarianToolkit(&engine);
    engine.setUiLanguage(QStringLiteral("hu_HU"));
    // Before the window exists: the launcher entry and the task bar find the
    // window by this id (Wayland app id) and show the same mark.
    QGuiApplication::setDesktopFileName(brand::applicationId());
    QGuiApplication::setWindowIcon(brand::windowIcon());
    AppServices::install(container, engine);
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/App/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

std::optional<QCoro::Task<void>> startCrmAppBehindWindow(ProviderContainer &container, QQmlApplicationEngine &engine,
                                                         QCoro::Task<StartupInfo> collection) {
    if (!startCrmApp(container, engine)) return std::nullopt;
    QPointer<AppServices> services = AppServices::of(&engine);
    return startBehindWindow(container, std::move(collection), [services] {
        if (services) services->markStarted();
    });
}
