// The platform's Caps Lock on a real X server (run under Xvfb on the xcb
// platform): the lock is toggled from outside with xdotool, as a key press.
#include "core/device/caps_lock.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

class XkbCapsLockTest : public QObject {
    Q_OBJECT

    static bool pressCapsLock() {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")}) == 0;
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void readsTheLockOfTheServer() {
        const auto source = createPlatformCapsLockSource();
        const std::optional<bool> start = source->capsLockOn();
        QVERIFY(start.has_value());
        QVERIFY(pressCapsLock());
        QCOMPARE(source->capsLockOn(), std::optional<bool>(!*start));
        QVERIFY(pressCapsLock());
        QCOMPARE(source->capsLockOn(), start);
    }
};

QTEST_MAIN(XkbCapsLockTest)
#include "tst_xkb_caps_lock.moc"
