/*
 * Exercises TokenStorage against fake keychains that work, fail, stall, stay locked or hold their
 * operations back. Most tests put a fake store under a TokenStorage, drive it through await(),
 * then look both at what the storage answers and at what the fake holds in values and log. The
 * later tests put a CachedSecureStore between the two and keep the tasks unawaited, so that
 * writes, deletes and reads overlap in a known order. Throughout, the plain reads, the saves and
 * clear() must not let a store's exception reach the caller; a failure shows as no value, as a
 * memory copy or as a notice.
 */
#include "async_test.h"
#include "core/storage/cached_secure_store.h"
#include "core/storage/token_storage.h"
#include "held_secure_store.h"
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using testing_support::await;
// The data tables carry this enum through QTest::addColumn and QFETCH, which look column types up
// in Qt's meta-type system. The macro has to stand at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(StoredRead::Outcome)

namespace {

// A keychain whose deletes take a while, as the real one's do.
class SlowRemoveStore : public MemorySecureStore {
public:
    // The sleep makes the coroutine suspend before it deletes anything, so a caller gets its task
    // back while the key is still stored. The key is taken by value and so lives in the coroutine
    // frame across the suspension.
    QCoro::Task<void> remove(QString key) override {
        co_await QCoro::sleepFor(20ms);
        co_await MemorySecureStore::remove(key);
    }
};

// A keychain that fails with something other than a standard exception.
class OddlyFailingStore : public SecureStore {
public:
    // The co_return after the throw is never reached, but its presence makes this a coroutine. The
    // int is therefore kept in the task and comes out where the task is awaited, not at the call
    // itself. The two methods below rely on the same thing.
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw 42;
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override {
        throw 42;
        co_return;
    }
    QCoro::Task<void> remove(QString) override {
        throw 42;
        co_return;
    }
};

// A keychain that reads as locked until it is unlocked.
class LockableStore : public MemorySecureStore {
public:
    // Starts locked, so a test that wants a readable store must clear this itself.
    bool locked = true;
    int reads = 0;
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Counted before the lock is looked at, so refused and failed reads count too.
        // awaitingTheToken uses the number to prove that a lasting failure is read once and not
        // again.
        ++reads;
        // The Locked reason is what sets this failure apart from the ones failOn() causes:
        // checkedReadTellsAbsentFromUnreadable expects mayRecover for it and for no other row.
        if (locked) throw SecureStoreError("locked", SecureStoreError::Reason::Locked);
        co_return co_await MemorySecureStore::read(key);
    }
};

} // namespace

class TokenStorageTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> store;
    // Shares ownership of the store with the test, which keeps its own pointer to look into the
    // values behind the storage's back.
    std::unique_ptr<TokenStorage> storage;

private slots:
    // Qt Test calls this before every test function and every data row, so stored values, set
    // failures, the log and the memory copies of one row cannot reach the next.
    void init() {
        store = std::make_shared<MemorySecureStore>();
        storage = std::make_unique<TokenStorage>(store);
    }

    void roundTripOfEveryKey() {
        const ordered_json user = ordered_json::parse(R"({"id":"u1","email":"a@b.hu","full_name":"Kiss Anna"})");
        await(storage->saveAccessToken(QStringLiteral("tok.en.x")));
        await(storage->saveUser(user));
        await(storage->saveAvatar(QStringLiteral("aGVsbG8=")));
        await(storage->saveThemeMode(QStringLiteral("dark")));

        QCOMPARE(await(storage->readAccessToken()), std::optional<QString>(QStringLiteral("tok.en.x")));
        QCOMPARE(await(storage->readAvatar()), std::optional<QString>(QStringLiteral("aGVsbG8=")));
        QCOMPARE(await(storage->readThemeMode()), std::optional<QString>(QStringLiteral("dark")));
        const auto readBack = await(storage->readUser());
        QVERIFY(readBack.has_value());
        // Comparing the dumped texts checks the member order along with the values.
        QCOMPARE(readBack->dump(), user.dump());
        // Member order is kept in the stored text.
        QCOMPARE(store->values.value(QStringLiteral("auth_user")),
                 QStringLiteral(R"({"id":"u1","email":"a@b.hu","full_name":"Kiss Anna"})"));
        // A second instance over the same store sees the same values: nothing is cached.
        TokenStorage other(store);
        QCOMPARE(await(other.readAccessToken()), std::optional<QString>(QStringLiteral("tok.en.x")));
    }

    void absentKeysReadAsNoValue() {
        QVERIFY(!await(storage->readAccessToken()));
        QVERIFY(!await(storage->readUser()));
        QVERIFY(!await(storage->readAvatar()));
        QVERIFY(!await(storage->readThemeMode()));
    }

    void clearKeepsThemeModeAndDeviceId() {
        // Filling the map directly bypasses write(), so the log checked below holds nothing but
        // the deletes of clear().
        store->values = {{"access_token", "t"},
                         {"auth_user", "{}"},
                         {"avatar_image", "AA=="},
                         {"theme_mode", "light"},
                         {"device_id", "0123456789abcdef0123456789abcdef"}};
        await(storage->clear());
        QCOMPARE(store->values.keys(), (QStringList{"device_id", "theme_mode"}));
        // The order is part of the expectation: the token goes first, then the user, then the
        // avatar. clearStopsAtTheFirstFailure depends on the same order.
        QCOMPARE(store->log, (QStringList{"remove:access_token", "remove:auth_user", "remove:avatar_image"}));
    }

    // The left column is what remains when clear() gives up at the failing key. With auth_user
    // failing, access_token is already deleted, while auth_user and the untried avatar_image stay.
    void clearStopsAtTheFirstFailure_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("access_token") << "access_token" << QStringList{"access_token", "auth_user", "avatar_image"};
        QTest::newRow("auth_user") << "auth_user" << QStringList{"auth_user", "avatar_image"};
        QTest::newRow("avatar_image") << "avatar_image" << QStringList{"avatar_image"};
    }
    void clearStopsAtTheFirstFailure() {
        QFETCH(QString, failing);
        QFETCH(QStringList, left);
        store->values = {{"access_token", "t"}, {"auth_user", "{}"}, {"avatar_image", "AA=="}};
        store->failOn(failing, MemorySecureStore::Remove);
        await(storage->clear()); // must not throw
        QCOMPARE(store->values.keys(), left);
    }

    void userThatIsNotAnObjectReadsAsNoValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        // This row and the three after it are valid JSON of the wrong kind, so parsing alone is
        // not enough to accept a user; the text must also hold an object.
        QTest::newRow("array") << "[1,2]" << false;
        QTest::newRow("number") << "42" << false;
        QTest::newRow("string") << "\"x\"" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("broken") << "{\"id\":" << false;
        QTest::newRow("empty text") << "" << false;
        // The members are not checked for type: a numeric id and a null email still make a user.
        // The text is written without spaces because the test compares it with the compact form
        // dump() gives.
        QTest::newRow("object with odd types") << R"({"id":5,"email":null})" << true;
    }
    void userThatIsNotAnObjectReadsAsNoValue() {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        store->values.insert(QStringLiteral("auth_user"), stored);
        const auto user = await(storage->readUser());
        QCOMPARE(user.has_value(), present);
        if (present) QCOMPARE(QString::fromStdString(user->dump()), stored); // returned unchanged
    }

    // The values are stored before the failures begin, so finding them unchanged at the end shows
    // that neither the saves nor clear() altered the store.
    void failingStoreGivesNoValuesAndSilentSaves() {
        store->values = {{"access_token", "t"}, {"theme_mode", "dark"}};
        store->failEverything();
        // The reads have to come before the saves. Once a save has failed, the token, user and
        // avatar are answered from memory, as sessionWithoutKeychainLivesInMemory shows, and these
        // checks would no longer hold.
        QVERIFY(!await(storage->readAccessToken()));
        QVERIFY(!await(storage->readThemeMode()));
        QVERIFY(!await(storage->readUser()));
        QVERIFY(!await(storage->readAvatar()));
        await(storage->saveAccessToken(QStringLiteral("new")));
        await(storage->saveUser(ordered_json::object()));
        await(storage->saveAvatar(QStringLiteral("AA==")));
        await(storage->saveThemeMode(QStringLiteral("light")));
        await(storage->clear());
        QCOMPARE(store->values.value(QStringLiteral("access_token")), QStringLiteral("t"));
        QCOMPARE(store->values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    }

    void clearLeftRunningFinishesAfterTheStorageIsGone() {
        // Callers may let clear() run; the storage object need not outlive it.
        auto slow = std::make_shared<SlowRemoveStore>();
        slow->values = {{"access_token", "t"}, {"auth_user", "{}"}, {"avatar_image", "AA=="}, {"theme_mode", "dark"}};
        auto dropped = std::make_unique<TokenStorage>(slow);
        // A QCoro task starts running when it is called, so clear() has already entered its first
        // slow delete when this line returns.
        QCoro::Task<void> running = dropped->clear();
        // From here on the coroutine must not touch its TokenStorage. It can finish the remaining
        // deletes only through what it holds itself, such as its own share of the store.
        dropped.reset();
        await(std::move(running));
        QCOMPARE(slow->values.keys(), QStringList{"theme_mode"});
    }

    // The store throws an int, which a handler for std::exception would let pass. Each call here
    // must end normally, since an exception that got through would come out of await() and fail
    // the test.
    void anyKindOfStoreFailureIsSwallowed() {
        TokenStorage odd(std::make_shared<OddlyFailingStore>());
        QVERIFY(!await(odd.readAccessToken()));
        QVERIFY(!await(odd.readUser()));
        QVERIFY(!await(odd.readAvatar()));
        QVERIFY(!await(odd.readThemeMode()));
        await(odd.saveAccessToken(QStringLiteral("t")));
        await(odd.saveUser(ordered_json::object()));
        await(odd.saveAvatar(QStringLiteral("AA==")));
        await(odd.saveThemeMode(QStringLiteral("dark")));
        await(odd.clear());
    }

    // Below the plain reads a failed read and an absent value stay apart.
    void checkedReadTellsAbsentFromUnreadable_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<StoredRead::Outcome>("outcome");
        QTest::addColumn<bool>("mayRecover");
        QTest::newRow("stored") << "stored" << StoredRead::Outcome::Value << false;
        QTest::newRow("stored empty") << "empty" << StoredRead::Outcome::Value << false;
        QTest::newRow("absent") << "absent" << StoredRead::Outcome::Absent << false;
        QTest::newRow("store fails") << "failing" << StoredRead::Outcome::Unreadable << false;
        QTest::newRow("keyring locked") << "locked" << StoredRead::Outcome::Unreadable << true;
    }
    void checkedReadTellsAbsentFromUnreadable() {
        QFETCH(QString, situation);
        QFETCH(StoredRead::Outcome, outcome);
        QFETCH(bool, mayRecover);
        auto lockable = std::make_shared<LockableStore>();
        // Set for every row, because the store is locked by default. The absent row inserts
        // nothing and sets no failure, so its read succeeds without a value.
        lockable->locked = situation == "locked";
        if (situation == "stored") lockable->values.insert("access_token", "t");
        if (situation == "empty") lockable->values.insert("access_token", "");
        // This failure carries no Locked reason, so the outcome is Unreadable as for a locked
        // keyring, but mayRecover stays false.
        if (situation == "failing") lockable->failOn("access_token", MemorySecureStore::Read);
        TokenStorage checked(lockable);
        const StoredRead read = await(checked.readAccessTokenChecked());
        QCOMPARE(read.outcome, outcome);
        QCOMPARE(read.mayRecover, mayRecover);
        if (situation == "stored") QCOMPARE(read.value, QStringLiteral("t"));
        // The plain read still never fails: no value for all but a stored one.
        QCOMPARE(await(checked.readAccessToken()).has_value(), outcome == StoredRead::Outcome::Value);
    }

    // A locked keyring is read again until it is unlocked or the patience has
    // run out; a keychain that fails for good is not waited for.
    void awaitingTheToken_data() {
        // An unlockAfterMs of -1 means that no unlock is scheduled. The first row unlocks at 1200
        // ms within a patience of 5000 ms, so the read must succeed between 1200 and 2700 ms; the
        // second gives up between 680 and 2200 ms.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("unlockAfterMs");
        QTest::addColumn<int>("patienceMs");
        QTest::addColumn<StoredRead::Outcome>("outcome");
        QTest::newRow("unlocked in time") << "locked" << 1200 << 5000 << StoredRead::Outcome::Value;
        QTest::newRow("never unlocked") << "locked" << -1 << 700 << StoredRead::Outcome::Unreadable;
        QTest::newRow("failing for good") << "failing" << -1 << 5000 << StoredRead::Outcome::Unreadable;
    }
    void awaitingTheToken() {
        QFETCH(QString, situation);
        QFETCH(int, unlockAfterMs);
        QFETCH(int, patienceMs);
        QFETCH(StoredRead::Outcome, outcome);
        auto lockable = std::make_shared<LockableStore>();
        lockable->values.insert("access_token", "t");
        if (situation == "failing") {
            lockable->locked = false;
            lockable->failOn("access_token", MemorySecureStore::Read);
        }
        // The lambda holds its own share of the store, so the timer may still fire after a failed
        // check has ended the test early.
        if (unlockAfterMs >= 0) QTimer::singleShot(unlockAfterMs, [lockable] { lockable->locked = false; });
        TokenStorage waiting(lockable);
        waiting.setUnlockPatience(std::chrono::milliseconds(patienceMs));
        QElapsedTimer clock;
        clock.start();
        const StoredRead read = await(waiting.awaitAccessToken());
        QCOMPARE(read.outcome, outcome);
        if (situation == "failing") {
            QCOMPARE(lockable->reads, 1);
            // Far below the 5000 ms patience of this row: the storage must return at the first
            // failure that is not a lock.
            QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
        } else if (unlockAfterMs >= 0) {
            QCOMPARE(read.value, QStringLiteral("t"));
            // A value cannot come before the unlock, which gives the lower limit. The 1500 ms
            // above it leave room for the pause between two reads and for a busy machine.
            QVERIFY2(clock.elapsed() >= unlockAfterMs && clock.elapsed() < unlockAfterMs + 1500,
                     qPrintable(QString::number(clock.elapsed())));
        } else {
            // The 20 ms below the patience allow for a timer that fires a little early.
            QVERIFY2(clock.elapsed() >= patienceMs - 20 && clock.elapsed() < patienceMs + 1500,
                     qPrintable(QString::number(clock.elapsed())));
        }
        QCOMPARE(lockable->values.value("access_token"), QStringLiteral("t"));
    }

    // Without a working keychain the session (not the theme) lives in memory
    // for the run; clear drops it, and a write that works again takes over.
    void sessionWithoutKeychainLivesInMemory() {
        store->failEverything();
        // A failing keychain changes nothing by itself; the switch to memory comes with a save
        // that fails.
        QVERIFY(!storage->keepsSessionInMemory());
        await(storage->saveAccessToken(QStringLiteral("t1")));
        await(storage->saveUser(ordered_json{{"id", "7"}}));
        await(storage->saveAvatar(QStringLiteral("AA==")));
        await(storage->saveThemeMode(QStringLiteral("dark")));
        QCOMPARE(await(storage->readAccessToken()), std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(await(storage->readUser()), std::optional<ordered_json>(ordered_json{{"id", "7"}}));
        QCOMPARE(await(storage->readAvatar()), std::optional<QString>(QStringLiteral("AA==")));
        // The theme save failed like the others, but it has no memory copy to answer from.
        QVERIFY(!await(storage->readThemeMode()));
        QVERIFY(store->values.isEmpty());
        QVERIFY(storage->keepsSessionInMemory());
        // Taking the notice also clears it, which is why the next call returns false.
        QVERIFY(storage->takeUnsavedSessionNotice());
        QVERIFY(!storage->takeUnsavedSessionNotice()); // told once

        // The keychain still fails here, so its deletes fail too. The memory copies must go all
        // the same, or a signed-out session would keep answering.
        await(storage->clear());
        QVERIFY(!await(storage->readAccessToken()));
        QVERIFY(!await(storage->readUser()));
        QVERIFY(!await(storage->readAvatar()));
        QVERIFY(!storage->keepsSessionInMemory());

        // Puts t2 into memory while the store still fails. After heal() the save of t3 reaches the
        // keychain and must drop that copy, or the last read would return the outdated t2.
        await(storage->saveAccessToken(QStringLiteral("t2")));
        store->heal();
        await(storage->saveAccessToken(QStringLiteral("t3")));
        QVERIFY(!storage->keepsSessionInMemory());
        QCOMPARE(store->values.value("access_token"), QStringLiteral("t3"));
        QCOMPARE(await(storage->readAccessToken()), std::optional<QString>(QStringLiteral("t3")));
    }

    // Saves left to run (as a sign-in leaves them), over the store the app
    // uses: what each one's outcome leaves for the run and the person.
    void savesLeftRunning_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("toldOnce"); // the "not kept" notice
        QTest::addColumn<bool>("inMemory"); // the value still answers after the failure
        QTest::newRow("token lands") << "access_token" << false << false << false;
        QTest::newRow("token fails") << "access_token" << true << true << true;
        // A user kept in memory is still answered, but it raises no notice and does not make
        // keepsSessionInMemory() true; in these rows both follow the token alone.
        QTest::newRow("user fails") << "auth_user" << true << false << true;
        QTest::newRow("theme fails") << "theme_mode" << true << false << false;
    }
    void savesLeftRunning() {
        QFETCH(QString, key);
        QFETCH(bool, fails);
        QFETCH(bool, toldOnce);
        QFETCH(bool, inMemory);
        auto held = std::make_shared<HeldSecureStore>();
        TokenStorage running(std::make_shared<CachedSecureStore>(held));
        int told = 0;
        running.onUnsavedSession([&] { ++told; });
        // For the user this must be exactly what dump() gives for the object saved below, since
        // read() turns the user back into text to compare it.
        const QString value = key == "auth_user" ? R"({"id":"7"})" : "v1";
        // A plain lambda that hands the task on without awaiting it, so the write is left pending
        // in the held store.
        const auto save = [&]() -> QCoro::Task<void> {
            if (key == "access_token") return running.saveAccessToken(value);
            if (key == "auth_user") return running.saveUser(ordered_json{{"id", "7"}});
            return running.saveThemeMode(value);
        };
        const auto read = [&]() -> std::optional<QString> {
            if (key == "access_token") return await(running.readAccessToken());
            if (key == "auth_user") {
                const auto user = await(running.readUser());
                return user ? std::optional<QString>(QString::fromStdString(user->dump())) : std::nullopt;
            }
            return await(running.readThemeMode());
        };
        QCoro::Task<void> saving = save();
        // On its way: read back at once, nothing said yet.
        QCOMPARE(held->waiting(), 1);
        // Nothing has landed in the held store yet, so this answer cannot come from its values.
        QCOMPARE(read(), std::optional<QString>(value));
        QCOMPARE(told, 0);
        QVERIFY(!running.keepsSessionInMemory());

        // The failure is set while the write is already waiting, so the outcome is decided when
        // letThrough() releases it.
        if (fails) held->failOn(key, MemorySecureStore::Write);
        held->letThrough();
        await(std::move(saving)); // never fails towards the caller
        QCOMPARE(told, toldOnce ? 1 : 0);
        QCOMPARE(running.keepsSessionInMemory(), toldOnce);
        QCOMPARE(running.takeUnsavedSessionNotice(), toldOnce);
        QVERIFY(!running.takeUnsavedSessionNotice());
        held->heal();
        // The store works again at this point, so a missing theme means that the value was lost
        // and not that the read failed. A landed write is read back from the store, a failed token
        // or user from memory.
        QCOMPARE(read(), (!fails || inMemory) ? std::optional<QString>(value) : std::nullopt);
        QCOMPARE(held->values.contains(key), !fails);

        // A second failure of the run is not told again.
        if (toldOnce) {
            held->failOn(key, MemorySecureStore::Write);
            QCoro::Task<void> again = save();
            held->letThrough();
            await(std::move(again));
            // The count stays at 1 for the whole life of the storage object, although the notice
            // was taken in between.
            QCOMPARE(told, 1);
        }
    }

    // Signed out while the session's writes are still on their way: the
    // deletes come after them, whatever they end with, and nothing of the
    // session comes back to memory or the person.
    void signedOutWhileWritesAreOnTheirWay_data() {
        QTest::addColumn<bool>("writesFail");
        QTest::newRow("writes land") << false;
        QTest::newRow("writes fail") << true;
    }
    void signedOutWhileWritesAreOnTheirWay() {
        QFETCH(bool, writesFail);
        auto held = std::make_shared<HeldSecureStore>();
        held->values.insert("theme_mode", "dark");
        TokenStorage running(std::make_shared<CachedSecureStore>(held));
        int told = 0;
        running.onUnsavedSession([&] { ++told; });
        QCoro::Task<void> token = running.saveAccessToken("tok");
        QCoro::Task<void> user = running.saveUser(ordered_json{{"id", "7"}});
        // Started after both writes and before either is released, so its deletes have to queue
        // behind them.
        QCoro::Task<void> clearing = running.clear();
        QVERIFY(!await(running.readAccessToken())); // its delete is on its way

        if (writesFail) {
            held->failOn("access_token", MemorySecureStore::Write);
            held->failOn("auth_user", MemorySecureStore::Write);
        }
        held->letThrough();
        await(std::move(token));
        await(std::move(user));
        await(std::move(clearing));
        // Both rows expect the same log, as the held store records a write even when it fails. A
        // delete that overtook its write would let the write put the token back after the
        // sign-out.
        QCOMPARE(held->log, (QStringList{"write:access_token", "write:auth_user", "remove:access_token",
                                         "remove:auth_user", "remove:avatar_image"}));
        QCOMPARE(held->values.keys(), QStringList{"theme_mode"});
        // In the failing row the writes end after clear() was called. Their usual fallback would
        // keep the token and user in memory, so it must be skipped for a session that has been
        // cleared.
        QVERIFY(!await(running.readAccessToken()));
        QVERIFY(!await(running.readUser()));
        QVERIFY(!running.keepsSessionInMemory());
        QVERIFY(!running.takeUnsavedSessionNotice());
        QCOMPARE(told, 0);
    }

    void userThatCannotBeEncodedIsNotWritten() {
        // Invalid UTF-8 cannot be dumped as JSON: treated like a failed write.
        ordered_json user = {{"full_name", std::string("\xff\xfe")}};
        // dump() throws on such text with the library's default settings, before the store is
        // reached. The save has to absorb that as well, or await() would pass it on.
        await(storage->saveUser(user));
        QVERIFY(!store->values.contains(QStringLiteral("auth_user")));
    }
};

// Needs no GUI, but the sleeps and timers above need the application object this creates.
QTEST_GUILESS_MAIN(TokenStorageTest)
#include "tst_token_storage.moc"
