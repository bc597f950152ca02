// The mark in the window at a scale factor of 2: painted from its vector
// drawing at the device pixels, not a small picture blown up.

#include "core/theme/brand_logo_art.h"
#include "core/theme/brand_logo_item.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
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

    // The window icon offers the window system its own sizes only, whether it
    // is the installed theme icon (which comes up to 512 px: every size offered
    // is converted and sent when the icon is set) or the mark painted.
    void windowIconKeepsToItsSizes_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("theme icon installed") << true;
        QTest::newRow("no theme icon: the mark") << false;
    }
    void windowIconKeepsToItsSizes() {
        QFETCH(bool, installed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString theme = dir.filePath(QStringLiteral("hicolor"));
        if (installed) {
            QFile index(theme + QStringLiteral("/index.theme"));
            QVERIFY(QDir().mkpath(theme));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps,512x512/apps\n\n"
                        "[48x48/apps]\nSize=48\nType=Fixed\n\n[512x512/apps]\nSize=512\nType=Fixed\n");
            index.close();
            for (int side : {48, 512}) {
                const QString folder = theme + QStringLiteral("/%1x%1/apps").arg(side);
                QVERIFY(QDir().mkpath(folder));
                QImage picture(side, side, QImage::Format_ARGB32);
                picture.fill(QColor(0xE0, 0x10, 0x20));
                QVERIFY(picture.save(folder + QLatin1Char('/') + brand::applicationId() + QStringLiteral(".png")));
            }
        }
        const QStringList paths = QIcon::themeSearchPaths();
        const QString name = QIcon::themeName();
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon icon = brand::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        const QImage shown = icon.pixmap(48).toImage();
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(name);

        QVERIFY(!sizes.isEmpty());
        for (const QSize &size : sizes) QVERIFY2(size.width() <= 256, qPrintable(QString::number(size.width())));
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QCOMPARE(middle == QColor(0xE0, 0x10, 0x20), installed);
        QVERIFY(middle.alpha() > 0);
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
