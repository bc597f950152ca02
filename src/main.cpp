#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "core/utils/provider_container.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    ProviderContainer container;
    QQmlApplicationEngine engine;
    if (!startCrmApp(container, engine)) return 1;
    return app.exec();
}
