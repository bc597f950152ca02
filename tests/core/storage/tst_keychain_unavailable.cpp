// Runs on a private session bus (see run_with_keychain.sh) where the secret
// service is missing (VELTRIN_KEYCHAIN_CASE=no-service: every call fails at
// once) or owned by a process that never answers (unresponsive: like a locked
// keyring waiting for its password; every call must end at the store's bound).
#include "app/startup.h"
#include "async_test.h"
#include "core/device/device_info_service.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/token_storage.h"
#include "test_http_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace std::chrono_literals;
using testing_support::await;

class UnavailableKeychainTest : public QObject {
    Q_OBJECT

    bool unresponsive = false;
    std::chrono::milliseconds bound{};
    std::shared_ptr<KeychainSecureStore> store;
    QElapsedTimer clock;

    // Each call ends within the bound; a missing service ends it well before.
    // The slack covers a loaded CI machine; a hang still fails by far.
    bool tookExpectedTime(qint64 elapsed) const {
        if (unresponsive) return elapsed >= bound.count() - 50 && elapsed < bound.count() + 4000;
        return elapsed < bound.count();
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through run_with_keychain.sh");
        const QString mode = qEnvironmentVariable("VELTRIN_KEYCHAIN_CASE");
        QVERIFY2(mode == "no-service" || mode == "unresponsive", qPrintable(mode));
        unresponsive = mode == "unresponsive";
        // Without a service the default bound must never come into play.
        bound = unresponsive ? 700ms : 5000ms;
        store = std::make_shared<KeychainSecureStore>(QStringLiteral("VeltrinCRM"), bound);
    }

    void init() { clock.start(); }

    void readFailsRatherThanReportingAbsence() {
        // DeviceInfoService must not take this for "no identifier yet".
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(store->read(QStringLiteral("device_id"))));
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
    }

    void tokenStorageReadsGiveNoValue() {
        TokenStorage storage(store);
        QVERIFY(!await(storage.readAccessToken()));
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        QVERIFY(!await(storage.readUser()));
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
    }

    void tokenStorageSavesCompleteWithoutEffect() {
        TokenStorage storage(store);
        await(storage.saveAccessToken(QStringLiteral("tok")));
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        await(storage.clear()); // stops at the first failed delete
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
    }

    void deviceRecordGoesWithoutIdentifier() {
        const DeviceRecord record = await(DeviceInfoService(store).collect());
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(record.keys(), (QStringList{"platform", "model", "os_version", "app_version", "device_id"}));
        QCOMPARE(record.value("device_id"), QStringLiteral("unknown"));
        QCOMPARE(record.value("platform"), QStringLiteral("linux"));
    }

    void startupFinishesWithinTheBound() {
        TestHttpServer json;
        QVERIFY(json.start());
        json.on("GET", "/", TestHttpServer::Answer::json(200, R"({"ip":"203.0.113.7"})"));
        const StartupInfo info = await(collectStartupInfo({store, json.url(), json.url(), {2s, 2s}, {}}));
        QVERIFY2(tookExpectedTime(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(info.deviceRecord.value("device_id"), QStringLiteral("unknown"));
        QCOMPARE(info.ipAddress, QStringLiteral("203.0.113.7"));
    }

    void lateAnswersAfterTheBoundAreHarmless() {
        if (!unresponsive) QSKIP("only the unresponsive service answers late");
        // The jobs that timed out are still waiting inside QtKeychain. Let the
        // service go away: each of them now ends, late, and must not touch freed
        // memory; after them the keychain answers (fails) at once again.
        QFile release(qEnvironmentVariable("VELTRIN_KEYCHAIN_RELEASE_FILE"));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        bool fast = false;
        QElapsedTimer total;
        total.start();
        while (!fast && total.elapsed() < 20000) {
            QElapsedTimer one;
            one.start();
            QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(store->read(QStringLiteral("theme_mode"))));
            fast = one.elapsed() < bound.count() / 2;
        }
        QVERIFY(fast);
        testing_support::waitUntil([] { return false; }, 300ms); // room for stray callbacks
    }
};

QTEST_GUILESS_MAIN(UnavailableKeychainTest)
#include "tst_keychain_unavailable.moc"
