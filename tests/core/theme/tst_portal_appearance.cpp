// The Linux system appearance through the desktop portal, against a fake
// portal on a private session bus (the test runs under dbus-run-session).
#include "async_test.h"
#include "core/theme/system_appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <QtTest>

using testing_support::waitUntil;

namespace {
// Runs PortalAppearance against fake portal objects registered under this service name, path and
// interface on the session bus. FakePortal lives in the test's own thread and answers only while
// the event loop runs; ThreadedPortal can answer while the main thread is blocked in the
// constructor. A test registers the object, then the service name, constructs PortalAppearance and
// watches isDark() while events are processed. The connection called "fake-portal" is taken down
// after every test that opened it, so the next one starts with the service name free.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

// Answers Read for org.freedesktop.appearance color-scheme the way the portal
// does (a variant inside a variant), or not at all.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QDBusConnection connection) : m_connection(connection) {}

    // The tests expect 1 to mean dark, and both 0 and 2 to mean light.
    uint colorScheme = 0;
    bool answer = true;
    // Counted on arrival, before any reply is sent, so a test that sees reads == 1 knows only that
    // the call came in, not that its answer has been applied.
    int reads = 0;

    void emitChanged(const QString &ns, const QString &key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        // One variant level here, while the reply of Read below has two.
        signal << ns << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

public slots:
    // QtDBus fills in the trailing QDBusMessage itself; it is not part of the D-Bus signature, so
    // callers pass just the two strings.
    QDBusVariant Read(const QString &ns, const QString &key, const QDBusMessage &message) {
        ++reads;
        if (!answer) {
            message.setDelayedReply(true); // and never reply
            return {};
        }
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            m_connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                       QStringLiteral("Requested setting not found")));
            return {};
        }
        // The return type supplies the outer variant. The inner one has to go through
        // QVariant::fromValue, because QDBusVariant(QDBusVariant(x)) would merely copy and lose a
        // level.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

private:
    QDBusConnection m_connection;
};

// A portal in a thread of its own, so that it can answer while the main
// thread waits in a blocking call, optionally after a delay.
class ThreadedPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    ThreadedPortal(QDBusConnection connection, uint colorScheme, int delayMs)
        : m_connection(connection), m_colorScheme(colorScheme), m_delayMs(delayMs) {}

    // Atomic because Read increments it in the portal's thread while the test runs in the main
    // one.
    std::atomic<int> reads{0};

public slots:
    QDBusVariant Read(const QString &, const QString &, const QDBusMessage &message) {
        ++reads;
        const QDBusVariant value(QVariant::fromValue(QDBusVariant(m_colorScheme)));
        // Without a delay the return value is the reply. With one, setDelayedReply stops QtDBus
        // from sending the returned value, and the timer sends the same nested variant later from
        // the portal thread's event loop, using its own copy of the message.
        if (m_delayMs == 0) return value;
        message.setDelayedReply(true);
        QTimer::singleShot(m_delayMs, this, [this, message, value] {
            m_connection.send(message.createReply(QVariant::fromValue(value)));
        });
        return {};
    }

private:
    QDBusConnection m_connection;
    uint m_colorScheme;
    int m_delayMs;
};

class PortalAppearanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePortal> portal;
    // Null in tests that start no portal; cleanup() then has nothing to unregister.
    std::unique_ptr<QDBusConnection> connection;

    // Registers the object before the service name, so a client that sees the name on the bus also
    // finds the object. connectToBus returns the existing connection if the name "fake-portal" is
    // still in use, which is why the teardown disconnects by that name.
    void startPortal(uint colorScheme, bool answer = true) {
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        QVERIFY(connection->isConnected());
        portal = std::make_unique<FakePortal>(*connection);
        portal->colorScheme = colorScheme;
        portal->answer = answer;
        QVERIFY(connection->registerObject(kPath, portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(connection->registerService(kService));
    }

    // Asks the bus itself. Static, so the capture-free lambda in cleanup() can call it.
    static bool serviceRegistered() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService); }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips all the tests of the class.
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus (run under dbus-run-session)");
    }

    void cleanup() {
        if (connection) {
            connection->unregisterService(kService);
            connection->unregisterObject(kPath);
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        }
        connection.reset();
        portal.reset();
        // Waits until the bus has dropped the name, because lightWithoutPortal requires it to be
        // absent from its first line.
        QVERIFY(waitUntil([] { return !serviceRegistered(); }));
    }

    void initialValue_data() {
        QTest::addColumn<uint>("colorScheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no preference") << 0u << false;
        QTest::newRow("prefers dark") << 1u << true;
        QTest::newRow("prefers light") << 2u << false;
    }

    void initialValue() {
        QFETCH(uint, colorScheme);
        QFETCH(bool, dark);
        startPortal(colorScheme);
        PortalAppearance appearance;
        QVERIFY(waitUntil([&] { return portal->reads == 1; }));
        // Let the reply arrive and be applied.
        QVERIFY(waitUntil([&] { return appearance.isDark() == dark; }, std::chrono::milliseconds(2000)));
        // For the two light rows the wait above succeeds at once, as the appearance starts out
        // light. The extra 50 ms gives a wrong switch to dark time to show before the second
        // check.
        QTest::qWait(50);
        QCOMPARE(appearance.isDark(), dark);
    }

    void followsSettingChanged() {
        startPortal(0);
        PortalAppearance appearance;
        QSignalSpy changes(&appearance, &SystemAppearance::darkChanged);
        QVERIFY(waitUntil([&] { return portal->reads == 1; }));
        // Lets the answer to the first read (0) come in before the change to 1 is sent, so the two
        // do not mix.
        QTest::qWait(50);

        portal->emitChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QVERIFY(waitUntil([&] { return appearance.isDark(); }));
        // Other settings do not touch the appearance.
        portal->emitChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 0);
        // Both unrelated signals carry 0, which would turn the appearance light if either the
        // namespace or the key were not checked.
        portal->emitChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 0);
        QTest::qWait(100);
        QVERIFY(appearance.isDark());
        portal->emitChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
        QVERIFY(waitUntil([&] { return !appearance.isDark(); }));
        // One change to dark and one back to light; neither the first answer of 0 nor the
        // unrelated signals may add another.
        QCOMPARE(changes.count(), 2);
    }

    void lightWithoutPortal() {
        QVERIFY(!serviceRegistered());
        QElapsedTimer timer;
        timer.start();
        PortalAppearance appearance;
        QVERIFY(timer.elapsed() < 200);
        QTest::qWait(200);
        QVERIFY(!appearance.isDark());
    }

    // Before the first frame the portal's answer is waited for briefly: a quick
    // answer is there at once (no light frame fading to dark), a slow one
    // costs the wait and still arrives, and a missing portal costs nothing.
    void firstFrameWaitsBrieflyForThePortal_data() {
        QTest::addColumn<bool>("portalThere");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("darkAtOnce");
        QTest::addColumn<int>("maxWaitMs");
        QTest::newRow("quick answer") << true << 0 << true << 250;
        QTest::newRow("answer within the wait") << true << 100 << true << 250;
        // With a 700 ms delay the constructor has to return in under 400 ms and still light, and
        // dark must follow within the next 2 seconds.
        QTest::newRow("answer after the wait") << true << 700 << false << 400;
        QTest::newRow("no portal") << false << 0 << false << 100;
    }

    void firstFrameWaitsBrieflyForThePortal() {
        QFETCH(bool, portalThere);
        QFETCH(int, delayMs);
        QFETCH(bool, darkAtOnce);
        QFETCH(int, maxWaitMs);
        QThread thread;
        std::unique_ptr<ThreadedPortal> threaded;
        if (portalThere) {
            connection = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
            QVERIFY(connection->isConnected());
            threaded = std::make_unique<ThreadedPortal>(*connection, 1u, delayMs);
            // Moved before it is registered, so no call can reach it in the main thread, which is
            // about to block.
            threaded->moveToThread(&thread);
            thread.start();
            QVERIFY(connection->registerObject(kPath, threaded.get(), QDBusConnection::ExportAllSlots));
            QVERIFY(connection->registerService(kService));
        }
        QElapsedTimer timer;
        timer.start();
        // 1500 ms limits the call itself and is longer than the 700 ms delay, so a late answer
        // still counts; the last argument limits only how long the constructor waits.
        PortalAppearance appearance(nullptr, 1500, PortalAppearance::kFirstFrameWaitMs);
        const qint64 waited = timer.elapsed();
        // Read before any event is processed: what the first frame would see.
        QCOMPARE(appearance.isDark(), darkAtOnce);
        QVERIFY2(waited < maxWaitMs, qPrintable(QString::number(waited)));
        if (portalThere && !darkAtOnce) {
            // Allows 20 ms for a timer that fires slightly early.
            QVERIFY2(waited >= PortalAppearance::kFirstFrameWaitMs - 20, qPrintable(QString::number(waited)));
            QVERIFY(waitUntil([&] { return appearance.isDark(); }, std::chrono::milliseconds(2000)));
        }
        // The object is unregistered first, then its thread is stopped, and only then is it
        // destroyed from the main thread. Resetting the connection leaves cleanup() just its check
        // that the name is gone.
        if (threaded) {
            connection->unregisterService(kService);
            connection->unregisterObject(kPath);
            thread.quit();
            thread.wait();
            threaded.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
            connection.reset();
        }
    }

    // A portal that never answers neither blocks the start nor makes it dark;
    // a later change still comes through.
    void silentPortalDoesNotBlock() {
        // The portal holds 1 but never sends it, so turning dark before the signal below would be
        // wrong.
        startPortal(1, /*answer=*/false);
        QElapsedTimer timer;
        timer.start();
        PortalAppearance appearance(nullptr, 300);
        QVERIFY(timer.elapsed() < 200);
        QVERIFY(!appearance.isDark());
        QVERIFY(waitUntil([&] { return portal->reads == 1; }));
        QTest::qWait(500); // past the call's time limit
        QVERIFY(!appearance.isDark());
        // The change signal has to work even though the first read ended without an answer.
        portal->emitChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QVERIFY(waitUntil([&] { return appearance.isDark(); }));
    }
};

// A guiless main is enough: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(PortalAppearanceTest)
#include "tst_portal_appearance.moc"
