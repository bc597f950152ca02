#include "app/crm_app.h"

#include "app/app_services.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"

#include <QLocale>
#include <QQmlApplicationEngine>

bool startCrmApp(ProviderContainer &container, QQmlApplicationEngine &engine) {
    // The toolkit's own texts follow en_US; every text of ours is Hungarian.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    engine.setUiLanguage(QStringLiteral("en_US"));
    engine.addImportPath(QStringLiteral("qrc:/"));
    registerThemeQml(container);
    AppServices::install(container, engine);
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/App/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}
