#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app/qml_plugins.h"

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/App/app/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
