/*
 * Exercises the collection of start-up information, which runs a device lookup and a public IP
 * lookup side by side and must end with usable values whatever happens. Some tests run the whole
 * collection against a local HTTP server, an in-memory store and a pretend platform. Others hand
 * settleStartupInfo small coroutines that succeed, fail or stay open on command, to check waiting,
 * fallbacks, the time limit and the single log line. The last ones check that a throwing
 * collection still lets the app start, and that the values reach the provider container.
 */
#include "app/startup.h"
#include "async_test.h"
#include "core/device/device_providers.h"
#include "core/storage/storage_providers.h"
#include "memory_secure_store.h"
#include "test_http_server.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;
using testing_support::await;

namespace {

// Compared with keys() as a list, so the order of the entries counts as well as their names.
const QStringList kKeys = {"platform", "model", "os_version", "app_version", "device_id"};

// A Qt message handler is a plain function pointer and can't carry state, so the captured lines
// need a variable outside the handler.
QStringList capturedLog;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message) { capturedLog << message; }

// Collects every Qt message for as long as it lives, whatever its severity, so a test that expects
// an empty log also fails on a stray warning. Creating one clears the lines of earlier tests, and
// the destructor restores the previous handler even when a failed check returns early.
struct LogCapture {
    QtMessageHandler previous;
    LogCapture() {
        capturedLog.clear();
        previous = qInstallMessageHandler(captureMessages);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

QUrl refusingUrl() {
    // Port 0 makes the system pick a free port. Closing the server again leaves an address where
    // nobody listens, so a connection is refused at once instead of running into a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Has to be read before close(), since a server that isn't listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

DevicePlatform failingPlatform() {
    DevicePlatform p;
    p.applicationVersion = []() -> QString { throw PlatformInfoError("no version"); };
    p.describeDevice = []() -> DeviceDescription { throw PlatformInfoError("no description"); };
    return p;
}

DevicePlatform workingPlatform() {
    DevicePlatform p;
    p.applicationVersion = [] { return QStringLiteral("0.1.0+1"); };
    p.describeDevice = [] {
        return DeviceDescription{QStringLiteral("linux"), QStringLiteral("ThinkPad X1"),
                                 QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    };
    return p;
}

// A keychain that takes its time over reads, and says when it is done.
class SlowSecureStore : public MemorySecureStore {
public:
    bool readStarted = false;
    bool readFinished = false;
    QCoro::Task<std::optional<QString>> read(QString key) override {
        readStarted = true;
        // Holds the read open long enough for the IP request to reach the local server between the
        // two flags.
        co_await QCoro::sleepFor(400ms);
        auto value = co_await MemorySecureStore::read(key);
        readFinished = true;
        co_return value;
    }
};

// Its qualified name is part of the log text expected in
// unexpectedFailureFallsBackAndLogsOneLine_data, so renaming or moving it means changing that text
// too.
struct TestFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The flag is set before the throw, so it means that the lookup ran to its end, not that it
// succeeded. The coroutine writes through the pointer after the delay, so the caller's variable
// must still exist by then.
QCoro::Task<DeviceRecord> recordAfter(std::chrono::milliseconds delay, bool fail, bool *done = nullptr) {
    co_await QCoro::sleepFor(delay);
    if (done) *done = true;
    if (fail) throw TestFailure("device lookup exploded");
    co_return DeviceRecord{{"platform", "linux"}};
}

QCoro::Task<QString> ipAfter(std::chrono::milliseconds delay, bool fail, bool *done = nullptr) {
    co_await QCoro::sleepFor(delay);
    if (done) *done = true;
    if (fail) throw TestFailure("ip lookup exploded");
    co_return QStringLiteral("203.0.113.7");
}

// Holds back the lookups below for as long as the test likes.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Stays suspended until opened() is emitted. A signal sent before the wait begins would be missed,
// but the task starts as soon as it is created, so it is already listening when the test opens the
// gate.
QCoro::Task<DeviceRecord> recordWhenOpened(Gate *gate, bool fail, bool *done) {
    co_await qCoro(gate, &Gate::opened);
    *done = true;
    if (fail) throw TestFailure("device lookup exploded");
    co_return DeviceRecord{{"platform", "linux"}};
}

QCoro::Task<QString> ipWhenOpened(Gate *gate, bool fail, bool *done) {
    co_await qCoro(gate, &Gate::opened);
    *done = true;
    if (fail) throw TestFailure("ip lookup exploded");
    co_return QStringLiteral("203.0.113.7");
}

QCoro::Task<QString> ipThrowingNonStandard() {
    co_await QCoro::sleepFor(1ms);
    // An int has neither what() nor a base in std::exception, so a handler for std::exception
    // alone would miss it.
    throw 42;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void bothLookupsFailingStillGiveAFullRecord() {
        auto store = std::make_shared<MemorySecureStore>();
        store->failEverything();
        TestHttpServer json;
        QVERIFY(json.start());
        // One IP service answers with an error and the other refuses the connection, so neither
        // source can supply an address.
        json.on("GET", "/", Answer::json(500, "{}"));
        LogCapture log;
        const StartupInfo info =
            await(collectStartupInfo({store, json.url(), refusingUrl(), {2s, 2s}, failingPlatform()}));
        QCOMPARE(info.deviceRecord.keys(), kKeys);
        for (const QString &key : kKeys) QCOMPARE(info.deviceRecord.value(key), QStringLiteral("unknown"));
        QCOMPARE(info.ipAddress, QStringLiteral("0.0.0.0"));
        // The services absorbed their failures: nothing unexpected to log.
        QVERIFY2(capturedLog.isEmpty(), qPrintable(capturedLog.join('\n')));
        // A device id that couldn't be saved must not appear as if it had been.
        QVERIFY(store->values.isEmpty());
    }

    void successfulLookupsAreTaken() {
        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert("device_id", "00ff00ff00ff00ff00ff00ff00ff00ff");
        TestHttpServer json;
        QVERIFY(json.start());
        json.on("GET", "/", Answer::json(200, R"({"ip":"203.0.113.7"})"));
        // The second IP address refuses connections, so the expected result must come from the
        // first service. The stored device id has to come back unchanged instead of being replaced
        // by a new one.
        const StartupInfo info =
            await(collectStartupInfo({store, json.url(), refusingUrl(), {2s, 2s}, workingPlatform()}));
        QCOMPARE(info.deviceRecord, (DeviceRecord{{"platform", "linux"},
                                                  {"model", "ThinkPad X1"},
                                                  {"os_version", "Debian GNU/Linux 12 (bookworm)"},
                                                  {"app_version", "0.1.0+1"},
                                                  {"device_id", "00ff00ff00ff00ff00ff00ff00ff00ff"}}));
        QCOMPARE(info.ipAddress, QStringLiteral("203.0.113.7"));
    }

    void bothLookupsRunTogether() {
        auto store = std::make_shared<SlowSecureStore>();
        TestHttpServer json;
        QVERIFY(json.start());
        json.on("GET", "/", Answer::json(200, R"({"ip":"203.0.113.7"})"));
        bool ipAskedDuringDeviceRead = false;
        // Evaluated at the moment the IP request arrives. If the lookups ran one after the other,
        // the read would be either not yet started or already finished, and the flag would stay
        // false.
        connect(&json, &TestHttpServer::requestReceived, this,
                [&] { ipAskedDuringDeviceRead = store->readStarted && !store->readFinished; });
        QElapsedTimer clock;
        clock.start();
        const StartupInfo info =
            await(collectStartupInfo({store, json.url(), refusingUrl(), {2s, 2s}, workingPlatform()}));
        QVERIFY(ipAskedDuringDeviceRead);
        QCOMPARE(info.ipAddress, QStringLiteral("203.0.113.7"));
        QCOMPARE(info.deviceRecord.keys(), kKeys);
        QVERIFY(store->readFinished);
    }

    void settleWaitsForBoth() {
        bool recordDone = false;
        bool ipDone = false;
        // The record takes 300 ms and the address 10 ms, so returning after the quicker one would
        // leave recordDone false.
        const StartupInfo info =
            await(settleStartupInfo(recordAfter(300ms, false, &recordDone), ipAfter(10ms, false, &ipDone)));
        QVERIFY(recordDone && ipDone);
        QCOMPARE(info.deviceRecord, (DeviceRecord{{"platform", "linux"}}));
        QCOMPARE(info.ipAddress, QStringLiteral("203.0.113.7"));

        // A failure of the first does not end the wait before the second is done.
        ipDone = false;
        LogCapture log;
        // The record fails after 1 ms while the address needs 300 ms. The flag can only be true if
        // the wait went on past the failure.
        await(settleStartupInfo(recordAfter(1ms, true), ipAfter(300ms, false, &ipDone)));
        QVERIFY(ipDone);
    }

    void unexpectedFailureFallsBackAndLogsOneLine_data() {
        QTest::addColumn<bool>("recordFails");
        QTest::addColumn<bool>("ipFails");
        QTest::addColumn<QString>("message");
        const QString type = QStringLiteral("\n<no stack trace; exception type (anonymous namespace)::TestFailure>");
        QTest::newRow("device record") << true << false
                                       << QStringLiteral("Startup info collection failed: device lookup exploded") +
                                              type;
        QTest::newRow("ip address") << false << true
                                    << QStringLiteral("Startup info collection failed: ip lookup exploded") + type;
        // The address fails after 5 ms and the record after 20 ms, yet the record's message is
        // expected: the choice doesn't follow the order in time.
        QTest::newRow("both: the device record's is told")
            << true << true << QStringLiteral("Startup info collection failed: device lookup exploded") + type;
    }
    void unexpectedFailureFallsBackAndLogsOneLine() {
        QFETCH(bool, recordFails);
        QFETCH(bool, ipFails);
        QFETCH(QString, message);
        LogCapture log;
        const StartupInfo info = await(settleStartupInfo(recordAfter(20ms, recordFails), ipAfter(5ms, ipFails)));
        // A failure in either lookup drops both results. In the "ip address" row the record lookup
        // succeeds and its record is still not used, unlike at the time limit, where a finished
        // lookup is kept.
        QVERIFY(info.deviceRecord.isEmpty());
        QCOMPARE(info.ipAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(capturedLog, QStringList{message});
    }

    void failureOfAnotherTypeIsLoggedToo() {
        LogCapture log;
        // The record succeeds here, and the exception from the other lookup still leads to both
        // fallbacks.
        const StartupInfo info = await(settleStartupInfo(recordAfter(1ms, false), ipThrowingNonStandard()));
        QVERIFY(info.deviceRecord.isEmpty());
        QCOMPARE(info.ipAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(capturedLog,
                 QStringList{QStringLiteral(
                     "Startup info collection failed: unknown error\n<no stack trace; exception type int>")});
    }

    // The wait is bounded: a lookup still running at the limit gets its own
    // fallback, one that finished is kept, and one line says which was late.
    // The late ones run on to their end afterwards (their frames and timers
    // are freed then) and change nothing, whether they succeed or fail.
    void limitDecidesForWhatIsStillRunning_data() {
        QTest::addColumn<bool>("recordLate");
        QTest::addColumn<bool>("ipLate");
        QTest::addColumn<bool>("lateFails");
        QTest::addColumn<QString>("late");
        QTest::newRow("ip late") << false << true << false << "public IP";
        QTest::newRow("record late") << true << false << false << "device record";
        QTest::newRow("both late") << true << true << false << "device record and public IP";
        QTest::newRow("both late, then failing") << true << true << true << "device record and public IP";
    }
    void limitDecidesForWhatIsStillRunning() {
        QFETCH(bool, recordLate);
        QFETCH(bool, ipLate);
        QFETCH(bool, lateFails);
        QFETCH(QString, late);
        // The late lookups keep pointers to this gate and to the two flags, so they have to be let
        // through before the test returns.
        Gate gate;
        bool recordDone = false;
        bool ipDone = false;
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // Lookups that aren't late need 10 ms against a limit of 300 ms, so they are done well
        // before it. The late ones can't finish before the gate opens, which makes the outcome
        // independent of the machine's speed.
        const StartupInfo info = await(settleStartupInfo(
            recordLate ? recordWhenOpened(&gate, lateFails, &recordDone) : recordAfter(10ms, false, &recordDone),
            ipLate ? ipWhenOpened(&gate, lateFails, &ipDone) : ipAfter(10ms, false, &ipDone), 300ms));
        // The lower bound sits a little under 300 ms to allow for a timer that fires slightly
        // early. The upper bound is loose, so a slow machine doesn't fail the test.
        QVERIFY2(clock.elapsed() >= 280 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        const DeviceRecord expected = !recordLate ? DeviceRecord{{"platform", "linux"}} : DeviceRecord{};
        QCOMPARE(info.deviceRecord, expected);
        QCOMPARE(info.ipAddress, !ipLate ? QStringLiteral("203.0.113.7") : QStringLiteral("0.0.0.0"));
        QCOMPARE(capturedLog.size(), 1);
        // Only the start of the message is compared; what follows the line break is left open.
        QVERIFY2(capturedLog.first().startsWith(
                     QStringLiteral("Startup info collection failed: %1 not settled within 300 ms\n").arg(late)),
                 qPrintable(capturedLog.first()));
        // At the limit the late lookups are still suspended, so settling must not have run them to
        // their end.
        QCOMPARE(recordDone, !recordLate);
        QCOMPARE(ipDone, !ipLate);

        emit gate.opened();
        QTRY_VERIFY(recordDone && ipDone);
        // In the "both late, then failing" row both lookups have thrown by now, and neither
        // failure may add a line.
        QCOMPARE(capturedLog.size(), 1);
    }

    // The real collection with both lookups stalled ends at its limit, not at
    // the lookups' own limits; the IP lookup left running ends at its own
    // limits afterwards (both services asked, both connections closed by us).
    void stalledLookupsEndAtTheCollectionLimit() {
        TestHttpServer stalled;
        QVERIFY(stalled.start());
        stalled.on("GET", "/", Answer::stalled());
        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert("device_id", QString(32, u'b'));
        // The two HTTP limits are 1500 ms each and the whole collection gets 400 ms. Both service
        // addresses lead to the same stalled server, so a full IP lookup would take about 3000 ms,
        // and a shorter time shows that the collection limit ended the wait.
        StartupEnvironment environment{store, stalled.url(), stalled.url(), {1500ms, 1500ms}, workingPlatform(), 400ms};
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        const StartupInfo info = await(collectStartupInfo(environment));
        // the IP lookup alone takes two of its limits
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(info.ipAddress, QStringLiteral("0.0.0.0"));
        // The device lookup finished in time, so its record survives although the address fell
        // back.
        QCOMPARE(info.deviceRecord.value("device_id"), QString(32, u'b'));

        // The second service is asked only after the first has reached its limit, so this comes
        // true well after the collection has returned; hence the generous timeout.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.requests().size() == 2 && stalled.openConnections() == 0, 20000);
    }

    // A start-up step that throws ends in the fallbacks, never in a wait that
    // does not end: in the nested loop and behind the window alike.
    void throwingCollectionEndsInTheFallbacks_data() {
        QTest::addColumn<bool>("standard");
        QTest::newRow("std::exception") << true;
        QTest::newRow("something else") << false;
    }
    void throwingCollectionEndsInTheFallbacks() {
        QFETCH(bool, standard);
        // The flag is passed as a parameter and not captured, so it is copied into the coroutine
        // frame and stays valid after the suspension.
        const auto throwing = [](bool standardType) -> QCoro::Task<StartupInfo> {
            // Suspends first, so that the exception arrives while the caller is already waiting
            // and not while the task is being created.
            co_await QCoro::sleepFor(20ms);
            if (standardType) throw TestFailure("collection exploded");
            throw 7;
        };
        // A loop that never ends would hang the test: stop it hard instead.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { qFatal("the start-up wait did not end"); });
        // One period covers both waits below. A failed check couldn't help here, because a loop
        // that never ends would never get back to it.
        watchdog.start(5000);
        LogCapture log;
        // Waits in a nested event loop and returns the plain value, so the exception has to be
        // turned into fallbacks inside it.
        const StartupInfo blocking = waitForStartupInfo(throwing(standard));
        QVERIFY(blocking.deviceRecord.isEmpty());
        QCOMPARE(blocking.ipAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(capturedLog.size(), 1);

        ProviderContainer container;
        bool started = false;
        // The callback has to run although the collection threw, or the app would stay behind its
        // start window.
        await(startBehindWindow(container, throwing(standard), [&] { started = true; }));
        watchdog.stop();
        QVERIFY(started);
        QVERIFY(container.read(deviceInfoProvider).isEmpty());
        QCOMPARE(container.read(ipAddressProvider), QStringLiteral("0.0.0.0"));
        // The same capture is still active, so two lines in total mean one for each way of
        // starting.
        QCOMPARE(capturedLog.size(), 2);
    }

    void containerGetsExactlyTheTwoValues() {
        const StartupInfo info{DeviceRecord{{"platform", "linux"}, {"device_id", "abc"}},
                               QStringLiteral("203.0.113.7")};
        const auto overrides = startupOverrides(info);
        // Exactly two overrides, so the start fixes no provider beyond the device record and the
        // address.
        QCOMPARE(overrides.size(), size_t(2));
        ProviderContainer container(overrides);
        QCOMPARE(container.read(deviceInfoProvider), info.deviceRecord);
        QCOMPARE(container.read(ipAddressProvider), info.ipAddress);
        // Everything else is left to be created on first use.
        QVERIFY(!container.contains(tokenStorageProvider));
        QVERIFY(!container.contains(secureStoreProvider));

        // The empty record of a failed collection is still a value.
        ProviderContainer fallback(startupOverrides(StartupInfo{}));
        QVERIFY(fallback.read(deviceInfoProvider).isEmpty());
        QCOMPARE(fallback.read(ipAddressProvider), QStringLiteral("0.0.0.0"));
    }
};

// Needs an event loop for timers, sockets and coroutines but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
