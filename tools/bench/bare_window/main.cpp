// veltrincrm-bare-window: a bare Qt Quick window for the start-up bench.
// VELTRIN_BENCH_QUIT_AFTER_MS=N: print the peak memory and quit N ms after
// the first frame (unset: stay open like any window).
#include "bench_marks.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/BareWindow/BareWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) return 1;

    bool quitSet = false;
    const int quitAfter = qEnvironmentVariableIntValue("VELTRIN_BENCH_QUIT_AFTER_MS", &quitSet);
    bench::markFirstFrame(window, [quitSet, quitAfter] {
        if (!quitSet) return;
        QTimer::singleShot(quitAfter, qApp, [] {
            bench::printPeakRss();
            QCoreApplication::quit();
        });
    });
    return app.exec();
}
