#include "async_test.h"
#include "core/storage/cached_secure_store.h"
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace std::chrono_literals;
using testing_support::await;

namespace {

// A keychain whose reads answer late with what was stored when they began.
class LateReadStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> then = co_await MemorySecureStore::read(key);
        co_await QCoro::sleepFor(30ms);
        co_return then;
    }
};

} // namespace

class CachedSecureStoreTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> keychain;
    std::unique_ptr<CachedSecureStore> store;

    int keychainReads() const { return int(keychain->log.count(QStringLiteral("read:k"))); }

private slots:
    void init() {
        keychain = std::make_shared<MemorySecureStore>();
        store = std::make_unique<CachedSecureStore>(keychain);
    }

    // What the keychain was seen to hold answers later reads without a round trip.
    void answersFromWhatItLearnt_data() {
        QTest::addColumn<QString>("learn");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read a value") << "read-value" << true << "old";
        QTest::newRow("read an absent key") << "read-absent" << false << "";
        QTest::newRow("wrote") << "write" << true << "new";
        QTest::newRow("removed") << "remove" << false << "";
    }
    void answersFromWhatItLearnt() {
        QFETCH(QString, learn);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        const std::optional<QString> want = present ? std::optional<QString>(expected) : std::nullopt;
        if (learn != QLatin1String("read-absent")) keychain->values.insert("k", "old");
        if (learn.startsWith(QLatin1String("read"))) await(store->read("k"));
        if (learn == QLatin1String("write")) await(store->write("k", "new"));
        if (learn == QLatin1String("remove")) await(store->remove("k"));
        const int before = keychainReads();
        QCOMPARE(await(store->read("k")), want);
        QCOMPARE(await(store->read("k")), want);
        QCOMPARE(keychainReads(), before);
        // and the keychain itself holds the same
        QCOMPARE(keychain->values.contains("k"), present);
        if (present) QCOMPARE(keychain->values.value("k"), expected);
    }

    // A failure is never remembered as an answer: the next read asks the keychain.
    void failuresAreAskedAgain_data() {
        QTest::addColumn<int>("failingOp");
        QTest::newRow("read") << int(MemorySecureStore::Read);
        QTest::newRow("write") << int(MemorySecureStore::Write);
        QTest::newRow("remove") << int(MemorySecureStore::Remove);
    }
    void failuresAreAskedAgain() {
        QFETCH(int, failingOp);
        keychain->values.insert("k", "old");
        if (failingOp != MemorySecureStore::Read) await(store->read("k")); // known before the failure
        keychain->failOn("k", failingOp);
        bool failed = false;
        try {
            if (failingOp == MemorySecureStore::Read) await(store->read("k"));
            if (failingOp == MemorySecureStore::Write) await(store->write("k", "new"));
            if (failingOp == MemorySecureStore::Remove) await(store->remove("k"));
        } catch (const SecureStoreError &) {
            failed = true;
        }
        QVERIFY(failed);
        keychain->heal();
        const int before = keychainReads();
        QCOMPARE(await(store->read("k")), std::optional<QString>("old"));
        QCOMPARE(keychainReads(), before + 1);
    }

    // A read that began before a write answers after it: the written value stands.
    void writeDuringAReadWins() {
        auto late = std::make_shared<LateReadStore>();
        late->values.insert("k", "old");
        CachedSecureStore cached(late);
        QCoro::Task<std::optional<QString>> reading = cached.read("k");
        await(cached.write("k", "new"));
        QCOMPARE(await(std::move(reading)), std::optional<QString>("old"));
        QCOMPARE(await(cached.read("k")), std::optional<QString>("new"));
    }

    // An operation still running when the store goes away finishes safely.
    void outlivedByItsOperation() {
        auto late = std::make_shared<LateReadStore>();
        late->values.insert("k", "v");
        auto cached = std::make_unique<CachedSecureStore>(late);
        QCoro::Task<std::optional<QString>> reading = cached->read("k");
        cached.reset();
        QCOMPARE(await(std::move(reading)), std::optional<QString>("v"));
    }
};

QTEST_GUILESS_MAIN(CachedSecureStoreTest)
#include "tst_cached_secure_store.moc"
