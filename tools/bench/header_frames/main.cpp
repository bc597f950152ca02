// veltrincrm-header-frames: draws the profile header's card the current way
// and the previous way (HeaderFrames.qml) at the same clock values and
// compares the two pictures pixel by pixel.
//   veltrincrm-header-frames [OUT_DIR]   also writes both pictures and their
//                                        difference (×8) per clock value
// Per clock value: the largest difference of one colour channel (0–255), the
// mean, and how many pixels differ by more than 2 and by more than 8.
#include "app/app_services.h"
#include "app/startup.h"
#include "core/utils/provider_container.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Difference {
    int largest = 0;
    double mean = 0;
    int over2 = 0;
    int over8 = 0;
};

// Over the columns [from, to) of the two pictures.
Difference compare(const QImage &a, const QImage &b, QImage *picture, int from = 0, int to = 1 << 30) {
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    *picture = QImage(x.size(), QImage::Format_RGB32);
    double sum = 0;
    to = std::min(to, x.width());
    for (int row = 0; row < x.height(); ++row) {
        for (int col = from; col < to; ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int m =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, m);
            sum += m;
            if (m > 2) ++d.over2;
            if (m > 8) ++d.over8;
            const int v = std::min(255, m * 8);
            picture->setPixel(col, row, qRgb(v, v, v));
        }
    }
    d.mean = sum / (double(to - from) * x.height());
    return d;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!out.isEmpty()) QDir().mkpath(out);

    ProviderContainer container(startupOverrides(StartupInfo{}));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppServices::install(container, engine);
    QQuickWindow *windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        engine.setInitialProperties({{QStringLiteral("reference"), i == 1}});
        engine.load(QUrl(QStringLiteral("qrc:/Veltrin/HeaderFrames/HeaderFrames.qml")));
        if (engine.rootObjects().size() != i + 1) return 1;
        windows[i] = qobject_cast<QQuickWindow *>(engine.rootObjects().at(i));
        if (!windows[i] || !QTest::qWaitForWindowExposed(windows[i])) return 1;
    }

    // The band passes over the right end for t in about 0.18–0.34 and over the
    // left end for about 0.66–0.83 (card 720 px wide).
    const double clocks[] = {0, 0.1, 0.18, 0.2, 0.25, 0.3, 0.33, 0.4, 0.5, 0.6, 0.67, 0.7, 0.75, 0.8, 0.82, 0.9, 1};
    Difference worst;
    std::printf("backend %s\n",
                qPrintable(QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("default")
                                                                       : QQuickWindow::sceneGraphBackend()));
    // The avatar with its glow lies left of window column 150; right of it only the band moves.
    constexpr int split = 150;
    std::printf("       whole window                   | avatar and glow (x < %d)      | the rest\n", split);
    std::printf("clock  largest  mean    >2 px  >8 px  | largest  mean    >2 px  >8 px | largest  mean    >2 px\n");
    for (const double t : clocks) {
        QImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            windows[i]->setProperty("shimmerT", t);
            windows[i]->setProperty("pulseT", t);
        }
        QTest::qWait(50);
        for (int i = 0; i < 2; ++i) pictures[i] = windows[i]->grabWindow();
        QImage diff;
        const Difference d = compare(pictures[0], pictures[1], &diff);
        QImage unused;
        const Difference left = compare(pictures[0], pictures[1], &unused, 0, split);
        const Difference right = compare(pictures[0], pictures[1], &unused, split);
        std::printf("%5.2f  %7d  %6.3f  %5d  %5d  | %7d  %6.3f  %5d  %5d | %7d  %6.3f  %5d\n", t, d.largest, d.mean,
                    d.over2, d.over8, left.largest, left.mean, left.over2, left.over8, right.largest, right.mean,
                    right.over2);
        worst.mean = std::max(worst.mean, right.largest * 1.0);
        worst.largest = std::max(worst.largest, d.largest);
        worst.over8 = std::max(worst.over8, d.over8);
        if (!out.isEmpty()) {
            const QString stem = out + QStringLiteral("/t%1-").arg(int(t * 100), 3, 10, QLatin1Char('0'));
            pictures[0].save(stem + QStringLiteral("current.png"));
            pictures[1].save(stem + QStringLiteral("reference.png"));
            diff.save(stem + QStringLiteral("difference.png"));
        }
    }
    std::printf("worst: largest %d, at most %d pixels over 8 (of %d); right of the avatar at most %.0f\n",
                worst.largest, worst.over8, 760 * 144, worst.mean);
    return 0;
}
