// The keychain failing in the ways a desktop does, on a private session bus
// (run_with_keychain.sh): with gnome-keyring, the daemon paused (SIGSTOP) and
// the keyring locked, each then brought back; with no secret service at all,
// a sign-in for the run only.
#include "app/app_services.h"
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "async_test.h"
#include "core/device/device_providers.h"
#include "core/storage/cached_secure_store.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/storage_providers.h"
#include "core/storage/token_storage.h"
#include "core/utils/app_settings.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/auth_repository.h"
#include "held_secure_store.h"
#include "test_http_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

#include <csignal>

using namespace std::chrono_literals;
using testing_support::await;
using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

namespace {

const QString kService = QStringLiteral("VeltrinCRM");
const QString kToken = QStringLiteral("opaque-session-token");
const QString kUser = QStringLiteral(R"({"id":"7","email":"anna@example.com","full_name":"Kiss Anna"})");
const QString kAvatar = QStringLiteral("iVBORw0KGgo=");

bool keyringControl(const QStringList &arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    // The Debian interpreter, which has python3-dbus.
    tool.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VC_KEYRING_CONTROL)} + arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

qint64 keyringPid() {
    const auto reply = QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
    return reply.isValid() ? qint64(reply.value()) : -1;
}

// Reads through a fresh store until the keyring answers again.
std::optional<QString> readWhenBack(const QString &key) {
    KeychainSecureStore store(kService, 2s);
    std::string last;
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            return await(store.read(key));
        } catch (const SecureStoreError &e) {
            last = e.what();
            QTest::qWait(200);
        }
    }
    throw std::runtime_error("the keyring did not come back; last answer: " + last);
}

struct Session {
    TestHttpServer server;
    std::shared_ptr<KeychainSecureStore> store;
    std::unique_ptr<ProviderContainer> container;

    Session(std::shared_ptr<KeychainSecureStore> keychain, std::chrono::milliseconds patience) : store(keychain) {
        if (!server.start()) qFatal("test server did not start");
        server.onRequest("GET", "/auth/me", [](const TestHttpServer::Request &request) {
            if (request.header("Authorization") != "Bearer " + kToken.toUtf8()) return Answer::json(401, "{}");
            return Answer::json(200, R"({"id":"7","email":"anna@example.com","full_name":"Kiss Anna Mária"})");
        });
        AppSettings settings;
        settings.apiBaseUrl = server.url();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
            ProviderContainer::overrideWithValue(appSettingsProvider, settings),
            ProviderContainer::overrideWith(secureStoreProvider, std::shared_ptr<SecureStore>(store)),
            ProviderContainer::overrideWithValue(deviceInfoProvider, DeviceRecord{{"platform", "linux"}}),
            ProviderContainer::overrideWithValue(ipAddressProvider, QStringLiteral("203.0.113.7")),
        });
        container->read(tokenStorageProvider).setUnlockPatience(patience);
    }
    AuthController &auth() { return container->read(authControllerProvider); }
};

} // namespace

Q_DECLARE_METATYPE(std::chrono::milliseconds)

class KeychainFaultsTest : public QObject {
    Q_OBJECT

    bool keyring = false;
    std::shared_ptr<KeychainSecureStore> store;
    qint64 pid = -1;

    // Holds the keyring back the way the row says: the daemon paused, or the
    // login keyring locked.
    // How the keyring is held now, if it is: a failed check returns before its
    // release, and cleanup() lets it go, so the next case starts on a keyring
    // that answers (not on a paused daemon that fails it too).
    QString held;
    void hold(const QString &how) {
        held = how;
        if (how == "pause")
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        else
            QVERIFY(keyringControl({"lock"}));
    }
    void release(const QString &how) {
        held.clear();
        if (how == "pause")
            QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        else
            QVERIFY(keyringControl({"unlock", "pass"}));
    }

    void storeSession() {
        TokenStorage storage(store);
        for (const auto &[key, value] :
             {std::pair{StorageKeys::accessToken, kToken}, std::pair{StorageKeys::authUser, kUser},
              std::pair{StorageKeys::avatarImage, kAvatar}})
            await(store->write(QString::fromLatin1(key), value));
    }

    void sessionIsWhole() {
        QCOMPARE(readWhenBack("access_token"), std::optional<QString>(kToken));
        QCOMPARE(readWhenBack("auth_user"), std::optional<QString>(kUser));
        QCOMPARE(readWhenBack("avatar_image"), std::optional<QString>(kAvatar));
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through run_with_keychain.sh");
        const QString mode = qEnvironmentVariable("VELTRIN_KEYCHAIN_CASE");
        QVERIFY2(mode == "gnome-keyring" || mode == "no-service", qPrintable(mode));
        keyring = mode == "gnome-keyring";
        store = std::make_shared<KeychainSecureStore>(kService, 700ms);
        if (keyring) {
            pid = keyringPid();
            QVERIFY(pid > 0);
        }
    }

    void cleanup() {
        if (!held.isEmpty()) release(held);
    }

    void init() {
        if (keyring) storeSession();
    }

    // The fault that lost sessions: a read that timed out, then a delete queued
    // behind it that ran once the keyring answered. Now the read is a failure,
    // and the delete whose caller was told it failed never reaches the keyring.
    void lateKeyringAnswerDeletesNothing() {
        if (!keyring) QSKIP("needs gnome-keyring");
        hold("pause");
        TokenStorage storage(store);
        const StoredRead token = await(storage.readAccessTokenChecked());
        QVERIFY(token.unreadable());
        QVERIFY(token.mayRecover);
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(store->remove(QStringLiteral("auth_user"))));
        await(storage.clear()); // swallowed, and nothing of it may run later
        release("pause");
        QTest::qWait(1500); // room for anything still queued to act
        sessionIsWhole();
    }

    // Start-up against a keyring held back: the splash (status unknown) stays
    // while it may still answer; restored as soon as it does, or signed out
    // with every entry kept once the patience runs out, and the next start
    // restores the session.
    void heldKeyringAtStart_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("patienceMs");
        QTest::addColumn<bool>("restoredThisRun");
        QTest::newRow("paused, resumed within the patience") << "pause" << 1800 << 20000 << true;
        QTest::newRow("paused past the patience") << "pause" << 2200 << 1000 << false;
        QTest::newRow("locked, unlocked after some seconds") << "lock" << 1800 << 20000 << true;
        QTest::newRow("locked, not unlocked in time") << "lock" << 2200 << 1000 << false;
    }

    void heldKeyringAtStart() {
        if (!keyring) QSKIP("needs gnome-keyring");
        QFETCH(QString, how);
        QFETCH(int, holdMs);
        QFETCH(int, patienceMs);
        QFETCH(bool, restoredThisRun);
        hold(how);
        QElapsedTimer clock;
        clock.start();
        {
            Session run(store, std::chrono::milliseconds(patienceMs));
            AuthController &auth = run.auth();
            if (restoredThisRun) {
                // Still waiting (the splash) while held and within the patience.
                QVERIFY(waitUntil([&] { return clock.elapsed() >= holdMs; }, 10s));
                QCOMPARE(auth.state().status, AuthStatus::Unknown);
                release(how);
                QVERIFY(waitUntil([&] { return auth.state().status != AuthStatus::Unknown; }, 10s));
                QCOMPARE(auth.state().status, AuthStatus::Authenticated);
                QCOMPARE(auth.state().user->fullName(), QStringLiteral("Kiss Anna Mária"));
            } else {
                // The patience runs out while the keyring is still held: signed
                // out, not deleted.
                QVERIFY(waitUntil([&] { return auth.state().status != AuthStatus::Unknown; }, 10s));
                QCOMPARE(auth.state().status, AuthStatus::Unauthenticated);
                QVERIFY2(clock.elapsed() >= patienceMs, qPrintable(QString::number(clock.elapsed())));
                QVERIFY(waitUntil([&] { return clock.elapsed() >= holdMs; }, 10s));
                release(how);
                QTest::qWait(300);
                QCOMPARE(auth.state().status, AuthStatus::Unauthenticated);
                QVERIFY(run.server.requests().isEmpty());
            }
        }
        // The fresh user from /auth/me replaced the cached one; nothing else changed.
        QCOMPARE(readWhenBack("access_token"), std::optional<QString>(kToken));
        QVERIFY(readWhenBack("auth_user").has_value());
        QCOMPARE(readWhenBack("avatar_image"), std::optional<QString>(kAvatar));

        Session next(store, 20s);
        QVERIFY(waitUntil([&] { return next.auth().state().status != AuthStatus::Unknown; }, 10s));
        QCOMPARE(next.auth().state().status, AuthStatus::Authenticated);
    }

    // No secret service: the sign-in holds for the run (the token in memory),
    // the person is told once, and nothing lands on disk.
    void signInWithoutKeychainLastsTheRun() {
        if (keyring) QSKIP("needs a bus without a secret service");
        TestHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok-only-in-memory"})"));
        server.onRequest("GET", "/auth/me", [](const TestHttpServer::Request &request) {
            if (request.header("Authorization") != "Bearer tok-only-in-memory") return Answer::json(401, "{}");
            return Answer::json(200, R"({"id":"7","email":"anna@example.com","full_name":"Kiss Anna"})");
        });
        AppSettings settings;
        settings.apiBaseUrl = server.url();
        ProviderContainer container({
            ProviderContainer::overrideWithValue(appSettingsProvider, settings),
            ProviderContainer::overrideWithValue(deviceInfoProvider, DeviceRecord{{"platform", "linux"}}),
            ProviderContainer::overrideWithValue(ipAddressProvider, QStringLiteral("203.0.113.7")),
        });
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(container, engine));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        auto *notices = window->property("notices").value<QObject *>();
        QVERIFY(notices);
        AuthController &auth = container.read(authControllerProvider);

        // A missing keychain is not waited for: straight to sign-in.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitUntil([&] { return auth.state().status != AuthStatus::Unknown; }, 10s));
        QCOMPARE(auth.state().status, AuthStatus::Unauthenticated);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));

        const QString message = QStringLiteral("A bejelentkezés nem marad meg: a rendszer kulcstartója nem érhető el.");
        await(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("titok")));
        QCOMPARE(auth.state().status, AuthStatus::Authenticated);
        QCOMPARE(auth.state().user->fullName(), QStringLiteral("Kiss Anna")); // /auth/me had the token
        QVERIFY(waitUntil([&] { return notices->property("currentText").toString() == message; }, 5s));

        // Later calls of the run carry the token too.
        const User again = await(container.read(authRepositoryProvider).me());
        QCOMPARE(again.fullName(), QStringLiteral("Kiss Anna"));

        // Told once: a second sign-in in the same run brings no second bar.
        QMetaObject::invokeMethod(notices, "hideCurrent");
        QVERIFY(waitUntil([&] { return notices->property("currentText").toString().isEmpty(); }, 3s));
        await(auth.logout());
        QVERIFY(waitUntil([&] { return window->property("pages").value<QObject *>() != nullptr; }, 1s));
        await(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("titok")));
        QCOMPARE(auth.state().status, AuthStatus::Authenticated);
        QTest::qWait(600);
        QCOMPARE(notices->property("currentText").toString(), QString());
        QCOMPARE(AppServices::of(&engine)->takeStorageNotice(), QString());

        // Signed out, the token is gone from memory as well.
        await(auth.logout());
        QVERIFY(!await(container.read(tokenStorageProvider).readAccessToken()));

        // No plain-text copy anywhere under the home and XDG folders.
        QStringList roots{qEnvironmentVariable("HOME")};
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            roots << qEnvironmentVariable(name);
        for (const QString &root : roots) {
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly)) continue;
                QVERIFY2(!file.readAll().contains("tok-only-in-memory"), qPrintable(file.fileName()));
            }
        }
    }

    // The sign-in no longer waits for the keychain, so a token write that fails
    // after home is up is told then, over home, once.
    void tokenWriteFailingAfterHomeIsToldThen() {
        if (keyring) QSKIP("the keychain is a held one here: run once, without a secret service");
        TestHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok-late"})"));
        server.on("GET", "/auth/me",
                  Answer::json(200, R"({"id":"7","email":"anna@example.com","full_name":"Kiss Anna"})"));
        auto keychain = std::make_shared<HeldSecureStore>();
        AppSettings settings;
        settings.apiBaseUrl = server.url();
        ProviderContainer container({
            ProviderContainer::overrideWithValue(appSettingsProvider, settings),
            ProviderContainer::overrideWith(
                secureStoreProvider, std::shared_ptr<SecureStore>(std::make_shared<CachedSecureStore>(keychain))),
            ProviderContainer::overrideWithValue(deviceInfoProvider, DeviceRecord{{"platform", "linux"}}),
            ProviderContainer::overrideWithValue(ipAddressProvider, QStringLiteral("203.0.113.7")),
        });
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(container, engine));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        auto *notices = window->property("notices").value<QObject *>();
        auto *pages = window->property("pages").value<QObject *>();
        QVERIFY(notices && pages);
        AuthController &auth = container.read(authControllerProvider);
        // Start-up finds no token and clears; its deletes are let through as they come.
        QVERIFY(waitUntil([&] {
            keychain->letThrough();
            return auth.state().status != AuthStatus::Unknown;
        }));
        const auto shown = [&] {
            auto *page = pages->property("currentItem").value<QObject *>();
            return page ? page->objectName() : QString();
        };
        QVERIFY(waitUntil([&] { return shown() == "loginScreen"; }));

        await(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("titok")));
        QVERIFY(waitUntil([&] { return shown() == "homeScreen"; }));
        QCOMPARE(keychain->waiting(), 2); // home is up, the writes are still on their way
        QCOMPARE(notices->property("currentText").toString(), QString());

        keychain->failOn("access_token", MemorySecureStore::Write);
        keychain->letThrough();
        const QString message = QStringLiteral("A bejelentkezés nem marad meg: a rendszer kulcstartója nem érhető el.");
        QVERIFY(waitUntil([&] { return notices->property("currentText").toString() == message; }, 5s));
        QCOMPARE(shown(), QStringLiteral("homeScreen"));
        QVERIFY(keychain->values.contains("auth_user"));
        QVERIFY(!keychain->values.contains("access_token"));
        // The session goes on from memory, and the person was told only once.
        QCOMPARE(await(container.read(authRepositoryProvider).me()).fullName(), QStringLiteral("Kiss Anna"));
        QCOMPARE(server.requests().last().header("Authorization"), QByteArray("Bearer tok-late"));
        QCOMPARE(AppServices::of(&engine)->takeStorageNotice(), QString());
    }
};

QTEST_MAIN(KeychainFaultsTest)
#include "tst_keychain_faults.moc"
