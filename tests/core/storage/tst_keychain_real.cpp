// Runs on a private session bus with an unlocked gnome-keyring (see
// run_with_keychain.sh); every value is checked from outside with secret-tool.
#include "async_test.h"
#include "core/device/device_info_service.h"
#include "core/storage/cached_secure_store.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/token_storage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using nlohmann::ordered_json;
using testing_support::await;

namespace {

// The exit code stays -1 when the tool doesn't start, runs out of time or crashes, so a check for
// 0 also proves that the tool really ran to its end.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

// Blocks the calling thread until the tool ends, without running the event loop. Store operations
// still in flight may therefore make no progress meanwhile, so tests await them, or call
// finishPendingJobs(), before they look from outside. Merging the channels puts error text into
// the output, where a failed check can show it.
ToolRun secretTool(const QStringList &arguments, const QByteArray &input = {}) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(5000)) return {};
    tool.write(input);
    // "secret-tool store" reads the secret from its standard input up to the end of it; with the
    // channel left open it would wait until the timeout below.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000)) return {};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAll()};
}

// QtKeychain's Secret Service schema: "server" is the service, "user" the key.
ToolRun lookup(const QString &key) { return secretTool({"lookup", "server", "VeltrinCRM", "user", key}); }

// A failed QCOMPARE returns from this helper only: the test is then marked as failed, but its
// function goes on with the next line.
void storeFromOutside(const QString &key, const QByteArray &value) {
    // QtKeychain looks for text entries with type=plaintext.
    const ToolRun run =
        secretTool({"store", "--label=outside", "server", "VeltrinCRM", "user", key, "type", "plaintext"}, value);
    QCOMPARE(run.exitCode, 0);
}

} // namespace

// QtTest runs initTestCase() once and init() before each test function and each data row. Most
// tests act through the store and check with secret-tool, or the other way round, so a mistake
// made alike in writing and reading can't hide itself.
class RealKeychainTest : public QObject {
    Q_OBJECT

    std::shared_ptr<KeychainSecureStore> store;
    // Shares the store object above, so a test can mix raw key access with the token functions and
    // see the same entries.
    std::unique_ptr<TokenStorage> storage;

private slots:
    // A failure here makes QtTest skip the test functions, so none of them runs without a bus
    // address or without the tool.
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through run_with_keychain.sh");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty(), "secret-tool missing");
    }

    // Entries outlive a test in the keyring, so each one starts by deleting them, with secret-tool
    // rather than the code under test. Results are ignored since a key may have no entry. A test
    // that uses a further key must add it to this list.
    void init() {
        store = std::make_shared<KeychainSecureStore>();
        storage = std::make_unique<TokenStorage>(store);
        for (const char *key : {"access_token", "auth_user", "avatar_image", "theme_mode", "device_id"})
            secretTool({"clear", "server", "VeltrinCRM", "user", key});
    }

    void savedValuesAreInTheKeychain() {
        // The accented name shows up any encoding mistake. ordered_json keeps the members as
        // written; plain nlohmann::json would sort them, giving email, full_name, id,
        // two_factor_enabled, and the byte comparison below would fail.
        const ordered_json user = ordered_json::parse(
            R"({"id":"u-1","full_name":"Árvíztűrő Tükörfúrógép","email":"anna@pelda.hu","two_factor_enabled":false})");
        await(storage->saveAccessToken(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln")));
        await(storage->saveUser(user));
        await(storage->saveAvatar(QStringLiteral("iVBORw0KGgo=")));
        await(storage->saveThemeMode(QStringLiteral("dark")));

        const QList<QPair<QString, QByteArray>> expected = {
            {"access_token", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln"},
            {"auth_user", QByteArray::fromStdString(user.dump())},
            {"avatar_image", "iVBORw0KGgo="},
            {"theme_mode", "dark"},
        };
        for (const auto &[key, value] : expected) {
            const ToolRun run = lookup(key);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.output, value); // exactly, UTF-8, in member order
        }

        // And back through a second storage: nothing is cached.
        TokenStorage other(std::make_shared<KeychainSecureStore>());
        QCOMPARE(await(other.readAccessToken()),
                 std::optional<QString>(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln")));
        QCOMPARE(await(other.readUser())->dump(), user.dump());
        QCOMPARE(await(other.readThemeMode()), std::optional<QString>(QStringLiteral("dark")));
    }

    void entriesCarryTheServiceAndKeyAttributes() {
        await(storage->saveAccessToken(QStringLiteral("tok")));
        // Without --all the tool reports a single match, and the count of entries further down
        // would prove nothing.
        const ToolRun run = secretTool({"search", "--all", "server", "VeltrinCRM", "user", "access_token"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains("attribute.server = VeltrinCRM"), run.output);
        QVERIFY2(run.output.contains("attribute.user = access_token"), run.output);
        // What storeFromOutside() relies on for entries QtKeychain can read back.
        QVERIFY2(run.output.contains("attribute.type = plaintext"), run.output);
        QVERIFY2(run.output.contains("secret = tok"), run.output);
        // One entry per key: a second save replaces the first.
        await(storage->saveAccessToken(QStringLiteral("tok2")));
        const ToolRun again = secretTool({"search", "--all", "server", "VeltrinCRM", "user", "access_token"});
        QCOMPARE(again.output.count("secret = "), 1);
        QCOMPARE(lookup("access_token").output, QByteArray("tok2"));
    }

    // A picked picture is stored whole: a few hundred kilobytes of Base64.
    void pictureSizedValuesRoundTrip_data() {
        // The sizes also cover each Base64 ending: 4096 bytes leave remainder 1 when divided by 3
        // (two padding characters), 30720 leave 0 (none) and 524288 leave 2 (one).
        QTest::addColumn<int>("bytes");
        QTest::newRow("4 KiB") << 4 * 1024;
        QTest::newRow("30 KiB") << 30 * 1024;
        QTest::newRow("512 KiB") << 512 * 1024;
    }
    void pictureSizedValuesRoundTrip() {
        QFETCH(int, bytes);
        QByteArray picture(bytes, Qt::Uninitialized);
        // 131 is odd, so the pattern passes through all 256 byte values before it repeats: 7, 138,
        // 13 and so on. The loop sets every byte, which is why the array can start uninitialized.
        for (int i = 0; i < bytes; ++i) picture[i] = char((i * 131 + 7) & 0xff);
        const QString base64 = QString::fromLatin1(picture.toBase64());
        await(storage->saveAvatar(base64));
        TokenStorage other(std::make_shared<KeychainSecureStore>());
        const std::optional<QString> back = await(other.readAvatar());
        QVERIFY(back.has_value());
        // Comparing lengths first makes a truncated value fail with two numbers. For 512 KiB the
        // text has 699052 characters.
        QCOMPARE(back->size(), base64.size());
        QCOMPARE(QByteArray::fromBase64(back->toLatin1()), picture);
        QCOMPARE(lookup("avatar_image").output, base64.toLatin1());
    }

    void valuesStoredFromOutsideAreRead() {
        storeFromOutside("theme_mode", "light");
        storeFromOutside("auth_user", "[1,2]");
        QCOMPARE(await(storage->readThemeMode()), std::optional<QString>(QStringLiteral("light")));
        QVERIFY(!await(storage->readUser())); // valid JSON, not an object
    }

    void absentEntryIsNoValueNotAFailure() {
        // The device identity tells these apart: absent means "create one".
        QCOMPARE(await(store->read(QStringLiteral("device_id"))), std::optional<QString>());
        // TokenStorage gives no value for a failed read as well, so only the raw read above, which
        // throws on failure, can tell absence from an error.
        QVERIFY(!await(storage->readAccessToken()));
        await(store->remove(QStringLiteral("avatar_image"))); // nothing to delete is fine
    }

    void clearRemovesTheSessionAndKeepsThemeAndDevice() {
        await(storage->saveAccessToken(QStringLiteral("tok")));
        await(storage->saveUser(ordered_json::parse(R"({"id":"u-1"})")));
        await(storage->saveAvatar(QStringLiteral("AAAA")));
        await(storage->saveThemeMode(QStringLiteral("light")));
        // Written through the raw store, as a marker that clear() has to leave alone.
        await(store->write(QStringLiteral("device_id"), QStringLiteral("0123456789abcdef0123456789abcdef")));

        await(storage->clear());

        for (const char *key : {"access_token", "auth_user", "avatar_image"}) QVERIFY2(lookup(key).exitCode != 0, key);
        QCOMPARE(lookup("theme_mode").output, QByteArray("light"));
        QCOMPARE(lookup("device_id").output, QByteArray("0123456789abcdef0123456789abcdef"));
        QVERIFY(!await(storage->readAccessToken()));
        QVERIFY(!await(storage->readUser()));
        QVERIFY(!await(storage->readAvatar()));
        QCOMPARE(await(storage->readThemeMode()), std::optional<QString>(QStringLiteral("light")));

        // clear() stops at the first delete that fails, so deleting an absent entry must count as
        // success; otherwise a session with only some entries would be cleared in part.
        await(storage->clear()); // again, with nothing left to delete
        QCOMPARE(lookup("theme_mode").exitCode, 0);
    }

    // Operations started one after another without waiting for each other (as
    // a sign-in leaves its writes and a sign-out follows) land in the order
    // they were started; meanwhile a read answers what was started last.
    void operationsLeftRunningLandInOrder_data() {
        QTest::addColumn<QStringList>("ops"); // "write:<value>" or "remove", started in this order
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("write, write") << QStringList{"write:t1", "write:t2"} << "t2";
        QTest::newRow("write, delete") << QStringList{"write:t1", "remove"} << "";
        QTest::newRow("delete, write") << QStringList{"remove", "write:t1"} << "t1";
        QTest::newRow("write, delete, write") << QStringList{"write:t1", "remove", "write:t2"} << "t2";
        QTest::newRow("write, write, delete") << QStringList{"write:t1", "write:t2", "remove"} << "";
    }
    void operationsLeftRunningLandInOrder() {
        QFETCH(QStringList, ops);
        QFETCH(QString, expected);
        const std::optional<QString> want = expected.isEmpty() ? std::nullopt : std::optional<QString>(expected);
        // Gives a leading "remove" something to delete, and makes lost operations visible: if none
        // landed, the lookup would find "before".
        await(store->write("access_token", "before"));
        CachedSecureStore cached(store);
        // A QCoro task starts running when its function is called, so the loop below starts all
        // operations without awaiting any; the tasks are kept to be awaited later.
        std::vector<QCoro::Task<void>> running;
        for (const QString &op : ops)
            running.push_back(op == "remove" ? cached.remove("access_token")
                                             : cached.write("access_token", op.section(':', 1)));
        // Asked before any task is awaited. For "write:t1", "remove" the answer must already be no
        // value, whatever the keychain holds at that moment.
        QCOMPARE(await(cached.read("access_token")), want);
        for (auto &task : running) await(std::move(task));
        const ToolRun run = lookup("access_token");
        if (want) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.output, want->toUtf8());
        } else {
            QVERIFY2(run.exitCode != 0, run.output);
        }
        // A new store without the cache in front, so the answer comes from the keychain itself.
        QCOMPARE(await(KeychainSecureStore().read("access_token")), want);
    }

    // What the end of the process waits for: writes nobody waited for land.
    void pendingWritesAreFinishedAtTheEnd() {
        QVERIFY(KeychainSecureStore::finishPendingJobs(std::chrono::seconds(1))); // nothing pending
        // Hides the member of the same name: this one writes through a cache. The tasks returned
        // by the two saves are dropped, and their coroutines run on without an owner.
        TokenStorage storage(std::make_shared<CachedSecureStore>(store));
        storage.saveAccessToken(QStringLiteral("tok-at-exit"));
        storage.saveUser(ordered_json::parse(R"({"id":"u-1"})"));
        // Static, so it needs no store handle; true means that the pending jobs ended within the
        // limit.
        QVERIFY(KeychainSecureStore::finishPendingJobs(std::chrono::seconds(10)));
        QCOMPARE(lookup("access_token").output, QByteArray("tok-at-exit"));
        QCOMPARE(lookup("auth_user").output, QByteArray(R"({"id":"u-1"})"));
    }

    void deviceIdentifierIsKeptAcrossStarts() {
        static const QRegularExpression hexId(QStringLiteral("^[0-9a-f]{32}$"));
        // init() has deleted the entry, so this first collect() has to create the identifier and
        // store it.
        const QString id = await(DeviceInfoService(store).collect()).value("device_id");
        QVERIFY2(hexId.match(id).hasMatch(), qPrintable(id));
        QCOMPARE(lookup("device_id").output, id.toLatin1());

        // A later start, with a new store handle.
        QCOMPARE(await(DeviceInfoService(std::make_shared<KeychainSecureStore>()).collect()).value("device_id"), id);

        // Removed from outside: the next start makes a new one.
        QCOMPARE(secretTool({"clear", "server", "VeltrinCRM", "user", "device_id"}).exitCode, 0);
        // Uses the same store object as the first call, so this also shows that the store itself
        // doesn't remember the deleted value.
        const QString next = await(DeviceInfoService(store).collect()).value("device_id");
        QVERIFY(hexId.match(next).hasMatch());
        QVERIFY(next != id);
        QCOMPARE(lookup("device_id").output, next.toLatin1());
    }
};

// Creates a QCoreApplication, which gives the awaited operations an event loop without needing a
// display.
QTEST_GUILESS_MAIN(RealKeychainTest)
#include "tst_keychain_real.moc"
