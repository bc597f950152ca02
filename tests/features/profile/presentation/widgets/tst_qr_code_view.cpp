#include "features/profile/presentation/widgets/qr_code.h"
#include "features/profile/presentation/widgets/qr_code_view.h"

#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The QR view as a scanner sees it: the rendered window is decoded back by
// zbarimg, an independent decoder, and its modules are checked for whole
// device pixels. Run once at scale 1 and once under QT_SCALE_FACTOR=1.5.
class TestQrCodeView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // zbarimg's reading of the picture; a null string when it found no code.
    QString decode(const QImage &image) {
        const QString path = m_dir.filePath(QStringLiteral("qr.png"));
        if (!image.save(path)) return QString();
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
        if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
            return QString();
        QByteArray out = zbar.readAllStandardOutput();
        if (out.endsWith('\n')) out.chop(1);
        return QString::fromUtf8(out).isNull() ? QStringLiteral("") : QString::fromUtf8(out);
    }

    struct Shown {
        std::unique_ptr<QQuickWindow> window;
        QrCodeView *view = nullptr;
    };
    Shown show(const QString &text) {
        Shown s;
        s.window = std::make_unique<QQuickWindow>();
        s.window->setColor(QColor(0x14, 0x1B, 0x2E)); // a dark page around the white tile
        s.window->resize(240, 230);
        s.view = new QrCodeView(s.window->contentItem());
        s.view->setPosition(QPointF(13, 7));
        s.view->setSize(QSizeF(180, 180));
        s.view->setText(text);
        s.window->show();
        if (!QTest::qWaitForWindowExposed(s.window.get())) s.window.reset();
        return s;
    }
    // The device pixels wholly inside the item (at 1.5 its edges fall mid-pixel).
    static QImage itemPixels(Shown &s) {
        const QImage whole = s.window->grabWindow();
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        const int left = int(std::ceil(s.view->x() * dpr)), top = int(std::ceil(s.view->y() * dpr));
        const QRect device(left, top, int(std::floor((s.view->x() + s.view->width()) * dpr)) - left,
                           int(std::floor((s.view->y() + s.view->height()) * dpr)) - top);
        return whole.copy(device).convertToFormat(QImage::Format_RGB32);
    }

    // Every module a uniform square of the same whole number of device pixels,
    // matching the encoder's modules, on white with at least the quiet zone.
    void verifyModules(const QImage &pixels, const QString &text, qreal dpr) {
        const QImage modules = qr::encodeModules(text);
        QVERIFY(!modules.isNull());
        const int n = modules.width();
        int left = pixels.width(), top = pixels.height(), right = -1, bottom = -1;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb p = pixels.pixel(x, y);
                QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("grey pixel at %1,%2").arg(x).arg(y)));
                if (p == qRgb(0, 0, 0)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        // the top-left and bottom-right finder patterns bound the dark modules
        const int side = right - left + 1;
        QCOMPARE(bottom - top + 1, side);
        QCOMPARE(side % n, 0);
        const int m = side / n;
        QVERIFY(m >= 1);
        const int quiet = int(std::floor(10 * dpr)) - 1;
        QVERIFY2(left >= quiet && top >= quiet && pixels.width() - 1 - right >= quiet &&
                     pixels.height() - 1 - bottom >= quiet,
                 "quiet zone narrower than 10");
        // the largest whole module size that fits 160 logical pixels (less the
        // device pixel an item placed mid-pixel loses)
        QVERIFY(m * n <= int(std::floor(160 * dpr + 1e-6)));
        QVERIFY((m + 1) * n > int(std::floor(160 * dpr + 1e-6)) - 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool dark = qGray(modules.pixel(x / m, y / m)) < 128;
                if ((pixels.pixel(left + x, top + y) == qRgb(0, 0, 0)) != dark)
                    QFAIL(qPrintable(QStringLiteral("module %1,%2 has a stray pixel").arg(x / m).arg(y / m)));
            }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rendersWhatAScannerReads_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("otpauth URI") << QStringLiteral(
            "otpauth://totp/VeltrinCRM:anna%40example.com?secret=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"
            "&issuer=VeltrinCRM");
        QTest::newRow("short text") << QStringLiteral("hello");
        QTest::newRow("accented text") << QStringLiteral("árvíztűrő tükörfúrógép");
        QTest::newRow("empty text") << QString();
    }
    void rendersWhatAScannerReads() {
        QFETCH(QString, text);
        Shown s = show(text);
        QVERIFY(s.window);
        const QImage pixels = itemPixels(s);
        QCOMPARE(decode(pixels), text);
        verifyModules(pixels, text, s.window->effectiveDevicePixelRatio());
    }

    // Level L and the smallest version: byte-mode capacities of versions 1, 2,
    // 5 and 6 at level L are 17, 32, 106 and 134 bytes.
    void smallestVersionAtLevelL_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("modules");
        QTest::newRow("17 bytes: version 1") << 17 << 21;
        QTest::newRow("18 bytes: version 2") << 18 << 25;
        QTest::newRow("32 bytes: version 2") << 32 << 25;
        QTest::newRow("106 bytes: version 5") << 106 << 37;
        QTest::newRow("107 bytes: version 6") << 107 << 41;
    }
    void smallestVersionAtLevelL() {
        QFETCH(int, length);
        QFETCH(int, modules);
        QrCodeView view;
        view.setText(QString(length, QLatin1Char('q')));
        QCOMPARE(view.moduleCount(), modules);
    }

    // More than the largest version holds: no code, a plain white tile, no crash.
    void tooLongTextDrawsNothing() {
        Shown s = show(QString(3000, QLatin1Char('q')));
        QVERIFY(s.window);
        QCOMPARE(s.view->moduleCount(), 0);
        const QImage pixels = itemPixels(s);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) QCOMPARE(pixels.pixel(x, y), qRgb(255, 255, 255));
    }

    // A new text is encoded afresh; the picture of the old one is not reused.
    void newTextIsDrawn() {
        Shown s = show(QStringLiteral("otpauth://totp/a?secret=AAAA"));
        QVERIFY(s.window);
        QCOMPARE(decode(itemPixels(s)), QStringLiteral("otpauth://totp/a?secret=AAAA"));
        s.view->setText(QStringLiteral("otpauth://totp/b?secret=BBBBBBBB"));
        QTRY_COMPARE(decode(itemPixels(s)), QStringLiteral("otpauth://totp/b?secret=BBBBBBBB"));
    }

    // Placement at fractional scale factors: whole device pixels per module,
    // starting on a device pixel, inside the area (whose edge at 12.5 device
    // pixels is not one), centred to within the pixels lost at its edges.
    void placementOnDevicePixels_data() {
        QTest::addColumn<int>("modules");
        QTest::addColumn<qreal>("dpr");
        for (const int n : {21, 25, 37, 57})
            for (const qreal dpr : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
                QTest::addRow("%d modules at %.2f", n, dpr) << n << dpr;
    }
    void placementOnDevicePixels() {
        QFETCH(int, modules);
        QFETCH(qreal, dpr);
        const QRectF area(10, 10, 160, 160);
        const qr::Placement p = qr::place(modules, area, dpr);
        const double x = p.target.x() * dpr, y = p.target.y() * dpr, side = p.target.width() * dpr;
        QVERIFY(std::abs(x - std::round(x)) < 1e-6);
        QVERIFY(std::abs(y - std::round(y)) < 1e-6);
        QCOMPARE(qRound(side), p.modulePixels * modules);
        QVERIFY(p.target.left() >= area.left() - 1e-9 && p.target.top() >= area.top() - 1e-9);
        QVERIFY(p.target.right() <= area.right() + 1e-9 && p.target.bottom() <= area.bottom() + 1e-9);
        QVERIFY(std::abs((p.target.left() - area.left()) - (area.right() - p.target.right())) * dpr < 2.0);
        QVERIFY((p.modulePixels + 1) * modules > int(std::floor(160 * dpr + 1e-6)) - 1);
        const QImage big = qr::scaled(qr::encodeModules(QStringLiteral("x")), p.modulePixels, dpr);
        QCOMPARE(big.devicePixelRatio(), dpr);
        QCOMPARE(big.width(), 21 * p.modulePixels);
    }
};

QTEST_MAIN(TestQrCodeView)
#include "tst_qr_code_view.moc"
