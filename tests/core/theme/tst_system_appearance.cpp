// The palette-based system appearance (the macOS source), driven here by
// setting the application palette as the platform would.
#include "core/theme/system_appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

// Sets application palettes one after another and checks that PaletteAppearance turns dark or
// light with them, and that darkChanged fires only when the brightness flips. The first palette is
// set before the object is built, so the initial value is tested without a signal. A second test
// checks the mapping of portal numbers to dark, which needs no bus.
class SystemAppearanceTest : public QObject {
    Q_OBJECT

    static QPalette paletteWith(QColor window, QColor text) {
        QPalette p;
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        return p;
    }

private slots:
    void followsApplicationPalette() {
        QGuiApplication::setPalette(paletteWith(QColor(QRgb(0xFFF0F0F0)), QColor(QRgb(0xFF101010))));
        PaletteAppearance appearance;
        QSignalSpy changes(&appearance, &SystemAppearance::darkChanged);
        QVERIFY(!appearance.isDark());

        QGuiApplication::setPalette(paletteWith(QColor(QRgb(0xFF1E1E1E)), QColor(QRgb(0xFFEEEEEE))));
        QVERIFY(QTest::qWaitFor([&] { return appearance.isDark(); }, 1000));
        QCOMPARE(changes.count(), 1);

        // A palette change that keeps the brightness says nothing new.
        QGuiApplication::setPalette(paletteWith(QColor(QRgb(0xFF262626)), QColor(QRgb(0xFFFFFFFF))));
        // No signal is expected, so the test gives the event loop a fixed time in which a wrong
        // one would be counted.
        QTest::qWait(20);
        QCOMPARE(changes.count(), 1);

        QGuiApplication::setPalette(paletteWith(QColor(QRgb(0xFFFFFFFF)), QColor(QRgb(0xFF000000))));
        QVERIFY(QTest::qWaitFor([&] { return !appearance.isDark(); }, 1000));
        QCOMPARE(changes.count(), 2);
    }

    void portalValues() {
        QVERIFY(!PortalAppearance::isDarkValue(0));
        QVERIFY(PortalAppearance::isDarkValue(1));
        QVERIFY(!PortalAppearance::isDarkValue(2));
        // A number outside 0 to 2 counts as not dark.
        QVERIFY(!PortalAppearance::isDarkValue(7));
    }
};

QTEST_MAIN(SystemAppearanceTest)
#include "tst_system_appearance.moc"
