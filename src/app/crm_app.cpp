#include "app/crm_app.h"

#include "core/utils/provider_container.h"

#include <QQmlApplicationEngine>

bool startCrmApp(ProviderContainer &, QQmlApplicationEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/App/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}
