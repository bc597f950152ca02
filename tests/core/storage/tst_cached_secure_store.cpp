#include "async_test.h"
#include "core/storage/cached_secure_store.h"
#include "held_secure_store.h"
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace std::chrono_literals;
using testing_support::await;

namespace {

// The exception a task ends with, or null when it succeeded.
std::exception_ptr failureOf(QCoro::Task<void> task) {
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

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

    // A write or delete still on its way answers reads of its key (the keychain
    // applies it before any read started later); once it failed, the keychain
    // is asked again.
    void operationOnItsWayAnswersReads_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("presentAfter");
        QTest::addColumn<QString>("after");
        QTest::newRow("write lands") << "write" << false << true << "new";
        QTest::newRow("write fails") << "write" << true << true << "old";
        QTest::newRow("delete lands") << "remove" << false << false << "";
        QTest::newRow("delete fails") << "remove" << true << true << "old";
    }
    void operationOnItsWayAnswersReads() {
        QFETCH(QString, op);
        QFETCH(bool, fails);
        QFETCH(bool, presentAfter);
        QFETCH(QString, after);
        auto held = std::make_shared<HeldSecureStore>();
        held->values.insert("k", "old");
        CachedSecureStore cached(held);
        QCoro::Task<void> running = op == "write" ? cached.write("k", "new") : cached.remove("k");
        QCOMPARE(held->waiting(), 1);
        const std::optional<QString> onItsWay = op == "write" ? std::optional<QString>("new") : std::nullopt;
        QCOMPARE(await(cached.read("k")), onItsWay);
        QVERIFY(held->log.filter("read:").isEmpty()); // answered here, not by the keychain's old value
        QCOMPARE(held->values.value("k"), QStringLiteral("old"));

        if (fails) held->failOn("k", op == "write" ? MemorySecureStore::Write : MemorySecureStore::Remove);
        held->letThrough();
        QCOMPARE(failureOf(std::move(running)) != nullptr, fails);
        held->heal();
        const std::optional<QString> want = presentAfter ? std::optional<QString>(after) : std::nullopt;
        QCOMPARE(await(cached.read("k")), want);
        QCOMPARE(held->log.count("read:k"), fails ? 1 : 0);
        QCOMPARE(held->values.value("k", QString()), presentAfter ? after : QString());
    }

    // Several operations on their way: the last started answers, whatever the
    // earlier ones end with.
    void lastStartedOperationAnswers_data() {
        QTest::addColumn<QStringList>("ops"); // "write:<value>" or "remove", started in this order
        QTest::addColumn<int>("failing"); // index of the one that fails, -1 for none
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("write, delete") << QStringList{"write:a", "remove"} << -1 << "";
        QTest::newRow("delete, write") << QStringList{"remove", "write:a"} << -1 << "a";
        QTest::newRow("write, write, first fails") << QStringList{"write:a", "write:b"} << 0 << "b";
        QTest::newRow("write, delete, write; delete fails") << QStringList{"write:a", "remove", "write:b"} << 1 << "b";
        QTest::newRow("write, delete; write fails") << QStringList{"write:a", "remove"} << 0 << "";
    }
    void lastStartedOperationAnswers() {
        QFETCH(QStringList, ops);
        QFETCH(int, failing);
        QFETCH(QString, expected);
        const std::optional<QString> want = expected.isEmpty() ? std::nullopt : std::optional<QString>(expected);
        auto held = std::make_shared<HeldSecureStore>();
        held->values.insert("k", "old");
        CachedSecureStore cached(held);
        std::vector<QCoro::Task<void>> running;
        for (const QString &op : ops)
            running.push_back(op == "remove" ? cached.remove("k") : cached.write("k", op.section(':', 1)));
        QCOMPARE(await(cached.read("k")), want);
        for (int i = 0; i < int(ops.size()); ++i) {
            held->heal();
            if (i == failing)
                held->failOn("k", ops.at(i) == "remove" ? MemorySecureStore::Remove : MemorySecureStore::Write);
            held->letThrough(1);
            QCOMPARE(await(cached.read("k")), want); // while the rest are still on their way, too
        }
        held->heal();
        for (auto &task : running) failureOf(std::move(task));
        QCOMPARE(await(cached.read("k")), want);
        QVERIFY(held->log.filter("read:").isEmpty());
        // The keychain ends as the operations started in that order leave it.
        QCOMPARE(held->values.contains("k") ? std::optional<QString>(held->values.value("k")) : std::nullopt, want);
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
