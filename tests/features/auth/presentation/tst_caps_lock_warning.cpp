// The supporting line of a secret field over a fake Caps Lock: shown only for
// a field that is active (secret and in focus) while the lock is known to be on.
#include "app/app_fixture.h"
#include "wired.h"
#include "features/auth/presentation/caps_lock_warning.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

class CapsLockWarningTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    QWindow window;

    void pressCapsLock() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
    }
    static std::optional<bool> lockState(const QString &word) {
        if (word == "on") return true;
        if (word == "off") return false;
        return std::nullopt;
    }

private slots:
    void init() { app = std::make_unique<AppFixture>(); }
    void cleanup() { app.reset(); }

    void lineFollowsFocusAndLock_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("lock"); // on, off, unknown
        QTest::addColumn<bool>("shown");
        QTest::newRow("focused, lock on") << true << "on" << true;
        QTest::newRow("focused, lock off") << true << "off" << false;
        QTest::newRow("focused, lock unknown") << true << "unknown" << false;
        QTest::newRow("not focused, lock on") << false << "on" << false;
    }
    void lineFollowsFocusAndLock() {
        QFETCH(bool, active);
        QFETCH(QString, lock);
        QFETCH(bool, shown);
        app->capsLock->on = lockState(lock);
        testing_support::Wired<CapsLockWarning> warning(app->container.get());
        warning.setActive(active);
        QCOMPARE(warning.text(), shown ? QStringLiteral("A Caps Lock be van kapcsolva.") : QString());
    }

    void lineAppearsAndGoesAsThePersonPressesTheKey() {
        app->capsLock->on = false;
        testing_support::Wired<CapsLockWarning> warning(app->container.get());
        QSignalSpy changes(&warning, &CapsLockWarning::textChanged);
        warning.setActive(true);
        QCOMPARE(warning.text(), QString());

        app->capsLock->on = true;
        pressCapsLock();
        QCOMPARE(warning.text(), CapsLockWarning::message());
        QCOMPARE(changes.size(), 1);

        warning.setActive(false); // the field lost the focus
        QCOMPARE(warning.text(), QString());
        warning.setActive(true); // and took it back with the lock still on
        QCOMPARE(warning.text(), CapsLockWarning::message());

        app->capsLock->on = false;
        pressCapsLock();
        QCOMPARE(warning.text(), QString());
    }

    // Every field of a page shares one monitor; a field that goes away while
    // it has the focus ends its watch, so the lock is not read for nobody.
    void fieldsShareTheMonitorAndEndTheirWatch() {
        CapsLockMonitor &monitor = app->container->read(capsLockMonitorProvider);
        app->capsLock->on = true;
        testing_support::Wired<CapsLockWarning> password(app->container.get());
        auto confirmation = std::make_unique<testing_support::Wired<CapsLockWarning>>(app->container.get());
        password.setActive(true);
        confirmation->setActive(true);
        QCOMPARE(confirmation->text(), CapsLockWarning::message());
        password.setActive(false);
        QVERIFY(monitor.watched());
        confirmation.reset();
        QVERIFY(!monitor.watched());
    }

    // A field given no monitor (a gallery, a bare engine) never warns.
    void withoutAMonitorNothingIsShown() {
        CapsLockWarning warning;
        warning.setActive(true);
        QCOMPARE(warning.text(), QString());
    }
};

QTEST_MAIN(CapsLockWarningTest)
#include "tst_caps_lock_warning.moc"
