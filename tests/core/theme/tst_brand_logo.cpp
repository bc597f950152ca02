// The mark in the window at a scale factor of 2: painted from its vector
// drawing at the device pixels, not a small picture blown up.

#include "core/theme/brand_logo_art.h"
#include "core/theme/brand_logo_item.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
QImage onWhite(const QImage &image) {
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// Largest difference of any channel between two images of the same size.
int maxDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}
} // namespace

class TestBrandLogo : public QObject {
    Q_OBJECT
private slots:
    void sharpAtTheDevicePixelRatio_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("brand mark, 36 px") << 36;
        QTest::newRow("splash, 104 px") << 104;
    }
    void sharpAtTheDevicePixelRatio() {
        QFETCH(int, side);
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(side + 20, side + 20);
        BrandLogo logo(window.contentItem());
        logo.setPosition(QPointF(10, 10));
        logo.setSize(QSizeF(side, side));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal dpr = window.effectiveDevicePixelRatio();
        QCOMPARE(dpr, 2.0);

        const QImage frame = window.grabWindow();
        const int device = int(side * dpr);
        const QImage drawn = frame.copy(int(10 * dpr), int(10 * dpr), device, device);
        const QImage sharp = onWhite(brand::logoImage(device));
        const QImage blownUp =
            onWhite(brand::logoImage(side).scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The picture of the device size, give or take antialiasing; a picture of
        // the logical size scaled up differs far more along every edge.
        QVERIFY2(maxDifference(blownUp, sharp) > 60, "the comparison cannot tell the two apart");
        const int difference = maxDifference(drawn, sharp);
        QVERIFY2(difference <= 24, qPrintable(QStringLiteral("differs by %1").arg(difference)));
    }

    void oneDrawingForEveryIconSize() {
        // Same geometry at every size: the 512 px icon shrunk is the 64 px one.
        const QImage small = brand::logoImage(64);
        const QImage big = brand::logoImage(512).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(maxDifference(small, big) <= 40);
        const QByteArray svg = brand::logoSvg();
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.contains("viewBox=\"0 0 120 120\""));
    }
};

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestBrandLogo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brand_logo.moc"
