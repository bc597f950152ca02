// The Caps Lock monitor over a fake lock: when it reads the lock, and what an
// unknown state shows.
#include "core/device/caps_lock.h"
#include "fake_caps_lock.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

class CapsLockTest : public QObject {
    Q_OBJECT

    static void pressKey(QWindow &window, Qt::Key key = Qt::Key_CapsLock) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
    }

private slots:
    void followsTheLockWhileWatched_data() {
        QTest::addColumn<QVariant>("before"); // the lock at the start of the watch; null: unknown
        QTest::addColumn<QVariant>("after"); // after a key press
        QTest::addColumn<bool>("onBefore");
        QTest::addColumn<bool>("onAfter");
        QTest::newRow("turned on") << QVariant(false) << QVariant(true) << false << true;
        QTest::newRow("turned off") << QVariant(true) << QVariant(false) << true << false;
        QTest::newRow("becomes unknown") << QVariant(true) << QVariant() << true << false;
        QTest::newRow("unknown throughout") << QVariant() << QVariant() << false << false;
    }
    void followsTheLockWhileWatched() {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        QFETCH(bool, onBefore);
        QFETCH(bool, onAfter);
        const auto lock = std::make_shared<FakeCapsLockState>();
        const auto toState = [](const QVariant &v) {
            return v.isNull() ? std::nullopt : std::optional<bool>(v.toBool());
        };
        lock->on = toState(before);
        CapsLockMonitor monitor(std::make_unique<FakeCapsLockSource>(lock));
        QSignalSpy changes(&monitor, &CapsLockMonitor::changed);
        QWindow window;

        monitor.watch(); // reads at once: a field that takes the focus is right at once
        QCOMPARE(monitor.isOn(), onBefore);
        lock->on = toState(after);
        pressKey(window);
        QCOMPARE(monitor.isOn(), onAfter);
        // one signal per change of what is shown, from "off" at the start
        QCOMPARE(changes.size(), int(onBefore) + int(onBefore != onAfter));
    }

    // Nobody has a secret field in focus: the lock is not asked at all.
    void readsNothingWhileNobodyWatches() {
        const auto lock = std::make_shared<FakeCapsLockState>();
        lock->on = true;
        CapsLockMonitor monitor(std::make_unique<FakeCapsLockSource>(lock));
        QWindow window;
        pressKey(window);
        QCOMPARE(lock->reads, 0);
        QVERIFY(!monitor.isOn());

        monitor.watch();
        monitor.watch(); // a second field
        monitor.unwatch();
        QVERIFY(monitor.watched());
        lock->on = false;
        pressKey(window);
        QVERIFY(!monitor.isOn()); // still followed for the field that watches

        monitor.unwatch();
        monitor.unwatch(); // one too many: ignored
        QVERIFY(!monitor.watched());
        const int reads = lock->reads;
        lock->on = true;
        pressKey(window, Qt::Key_A);
        QCOMPARE(lock->reads, reads);
        monitor.watch();
        QVERIFY(monitor.isOn()); // and read again when a field takes the focus
    }

    // A lock changed in another program shows when the person comes back.
    void readsAgainWhenTheApplicationBecomesActive() {
        const auto lock = std::make_shared<FakeCapsLockState>();
        lock->on = false;
        CapsLockMonitor monitor(std::make_unique<FakeCapsLockSource>(lock));
        monitor.watch();
        lock->on = true;
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QVERIFY(monitor.isOn());
    }

    // Without an X server (here: the offscreen platform) nothing can be known.
    void platformSourceWithoutADisplayKnowsNothing() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QCOMPARE(createPlatformCapsLockSource()->capsLockOn(), std::nullopt);
    }
};

QTEST_MAIN(CapsLockTest)
#include "tst_caps_lock.moc"
