// veltrincrm-bare-window: a bare Qt Quick window for the start-up bench.
// VELTRIN_BENCH_QUIT_AFTER_MS=N: print the peak memory and quit N ms after
// the first frame (unset: stay open like any window).
// VELTRIN_BENCH_MEASURE_MS=N: VELTRIN_BENCH_WARMUP_MS (1500) after the first
// frame, print what the next N ms cost (bench_marks.h `window`), then quit.
// VELTRIN_BENCH_BARE_VARIANT=animation: the animation bench's reference (a
// pulsing circle and a sweeping gradient band).
// Experiments (off by default, used by `startup_bench.py --experiments`):
//   VELTRIN_BENCH_BARE_VARIANT=controls|dialogs  the baseline plus one import of the app's root
//   VELTRIN_BENCH_BARE_FONTS=DIR  register every font in DIR first, as the app's theme does
#include "bench_marks.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "bench: app-created %.6f\n", bench::monotonicSeconds());

    const QString fontDir = qEnvironmentVariable("VELTRIN_BENCH_BARE_FONTS");
    if (!fontDir.isEmpty()) {
        const QDir dir(fontDir);
        for (const QString &file :
             dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")}, QDir::Files,
                           QDir::Name))
            QFontDatabase::addApplicationFont(dir.filePath(file));
        std::fprintf(stderr, "bench: fonts-loaded %.6f\n", bench::monotonicSeconds());
    }

    const QString variant = qEnvironmentVariable("VELTRIN_BENCH_BARE_VARIANT");
    QString file = QStringLiteral("BareWindow.qml");
    if (variant == QLatin1String("controls"))
        file = QStringLiteral("BareControls.qml");
    else if (variant == QLatin1String("dialogs"))
        file = QStringLiteral("BareDialogs.qml");
    else if (variant == QLatin1String("animation"))
        file = QStringLiteral("BareAnimation.qml");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Veltrin/BareWindow/") + file));
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) return 1;

    bench::FrameCounter frames(window);
    bench::TimerTally timers;
    bool quitSet = false;
    const int quitAfter = qEnvironmentVariableIntValue("VELTRIN_BENCH_QUIT_AFTER_MS", &quitSet);
    bool measureSet = false;
    const int measureMs = qEnvironmentVariableIntValue("VELTRIN_BENCH_MEASURE_MS", &measureSet);
    bool warmupSet = false;
    const int warmupMs = qEnvironmentVariableIntValue("VELTRIN_BENCH_WARMUP_MS", &warmupSet);
    bench::markFirstFrame(window, [&, quitSet, quitAfter] {
        if (measureSet) {
            QTimer::singleShot(warmupSet ? warmupMs : 1500, qApp, [&] {
                bench::measureWindow(qPrintable(variant.isEmpty() ? QStringLiteral("bare") : variant), measureMs,
                                     frames, timers);
                QCoreApplication::quit();
            });
            return;
        }
        if (!quitSet) return;
        QTimer::singleShot(quitAfter, qApp, [] {
            bench::printPeakRss();
            QCoreApplication::quit();
        });
    });
    return app.exec();
}
