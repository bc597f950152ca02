// ThemeModeController: the load table, the stored words, publishing before
// writing, and a rapid series of changes over a store whose writes take
// different times.
#include "async_test.h"
#include "core/storage/storage_providers.h"
#include "core/theme/theme_mode_controller.h"
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

using testing_support::await;
using testing_support::waitUntil;
using namespace std::chrono_literals;

// Makes ThemeMode known to Qt's meta-type system, through which addColumn and QFETCH pass the enum
// from the data tables to the tests.
Q_DECLARE_METATYPE(ThemeMode)

namespace {

// A store whose reads and writes take time, each write as long as the next
// entry of `writeDelays` says (the last entry repeats).
class SlowStore : public MemorySecureStore {
public:
    // Zero skips the sleep altogether, so a store with default settings behaves like its in-memory
    // base.
    std::chrono::milliseconds readDelay{0};
    std::deque<std::chrono::milliseconds> writeDelays;
    // Runs at the very start of write, before any delay, so a test can look at the controller
    // while nothing has reached the store yet. An empty function is skipped.
    std::function<void(const QString &key, const QString &value)> onWriteStarted;
    QStringList finishedWrites; // values in the order their writes finished

    // The key is taken by value because the coroutine may be suspended for the whole delay, and a
    // reference could outlive the caller's string. The base read, which also makes the log entry,
    // runs only after the sleep, so an entry in the log means that the delay is over.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (readDelay.count() > 0) co_await QCoro::sleepFor(readDelay);
        co_return co_await MemorySecureStore::read(key);
    }

    QCoro::Task<void> write(QString key, QString value) override {
        if (onWriteStarted) onWriteStarted(key, value);
        std::chrono::milliseconds delay{0};
        // The delay is picked when a write starts, not when it ends. With {120ms, 60ms} the first
        // write takes 120 ms and removes that entry, and the second and later ones take 60 ms. An
        // empty queue means no delay.
        if (!writeDelays.empty()) {
            delay = writeDelays.front();
            if (writeDelays.size() > 1) writeDelays.pop_front();
        }
        if (delay.count() > 0) co_await QCoro::sleepFor(delay);
        co_await MemorySecureStore::write(key, value);
        // Appended after the base write has completed, so the list shows the order in which values
        // landed. A base write that throws leaves no entry here.
        finishedWrites << value;
    }
};

const QString kKey = QStringLiteral("theme_mode");

// A keyring that reads as locked until it is unlocked.
class LockedStore : public MemorySecureStore {
public:
    bool locked = true;
    // Being a coroutine, this does not throw at the call: the exception is kept in the task and
    // comes out where the task is awaited. The flag is looked at on each read, so a caller gets
    // past the lock only by reading again after it was cleared.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (locked) throw SecureStoreError("locked", SecureStoreError::Reason::Locked);
        co_return co_await MemorySecureStore::read(key);
    }
};

// Each call wraps the store in a new TokenStorage, so two controllers made over one store share
// nothing but the stored values. The tests use this to play a second run of the application.
std::unique_ptr<ThemeModeController> controllerOver(std::shared_ptr<SecureStore> store) {
    return std::make_unique<ThemeModeController>(std::make_shared<TokenStorage>(std::move(store)));
}

// True as soon as loading has ended, whether with a value or an error. Tests that care about the
// difference check hasValue and hasError themselves.
bool loaded(const ThemeModeController &c) { return !c.state().isLoading(); }

} // namespace

class ThemeModeControllerTest : public QObject {
    Q_OBJECT

private slots:
    void loadsStoredWord_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<ThemeMode>("expected");
        using S = std::optional<QString>;
        // An empty optional leaves the key out of the store, while the "empty" row below stores a
        // string without characters. Both must end in System.
        QTest::newRow("nothing stored") << S() << false << ThemeMode::System;
        QTest::newRow("light") << S(QStringLiteral("light")) << false << ThemeMode::Light;
        QTest::newRow("dark") << S(QStringLiteral("dark")) << false << ThemeMode::Dark;
        QTest::newRow("system") << S(QStringLiteral("system")) << false << ThemeMode::System;
        // The match is exact: a capital letter or a leading space makes the word unknown, and
        // unknown words fall back to System instead of failing the load.
        QTest::newRow("Dark") << S(QStringLiteral("Dark")) << false << ThemeMode::System;
        QTest::newRow("LIGHT") << S(QStringLiteral("LIGHT")) << false << ThemeMode::System;
        QTest::newRow("padded") << S(QStringLiteral(" dark")) << false << ThemeMode::System;
        QTest::newRow("empty") << S(QString()) << false << ThemeMode::System;
        QTest::newRow("number") << S(QStringLiteral("2")) << false << ThemeMode::System;
        QTest::newRow("other word") << S(QStringLiteral("sepia")) << false << ThemeMode::System;
        // The store holds "dark" but the read fails. Expecting System shows that the failure
        // itself decides, and the test body also demands that no error is left in the state.
        QTest::newRow("unreadable") << S(QStringLiteral("dark")) << true << ThemeMode::System;
    }

    void loadsStoredWord() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, readFails);
        QFETCH(ThemeMode, expected);
        auto store = std::make_shared<MemorySecureStore>();
        if (stored) store->values.insert(kKey, *stored);
        // The failure has to be in place before the controller is created, since its load would
        // otherwise find a working store.
        if (readFails) store->failOn(kKey, MemorySecureStore::Read);
        auto controller = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        QVERIFY(controller->state().hasValue());
        QVERIFY(!controller->state().hasError());
        QCOMPARE(*controller->state().value(), expected);
        QCOMPARE(controller->mode(), expected);
        // Loading reads and never writes.
        QCOMPARE(store->log, QStringList{QStringLiteral("read:theme_mode")});
    }

    // While the state is loading it holds no mode to show, so mode() has to fall back to System.
    // The 100 ms read delay keeps the load open long enough to look at both.
    void readersSeeSystemWhileLoading() {
        auto store = std::make_shared<SlowStore>();
        store->values.insert(kKey, QStringLiteral("dark"));
        store->readDelay = 100ms;
        auto controller = controllerOver(store);
        QSignalSpy changes(controller.get(), &ThemeModeController::stateChanged);
        QVERIFY(controller->state().isLoading());
        QCOMPARE(controller->mode(), ThemeMode::System);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        QCOMPARE(controller->mode(), ThemeMode::Dark);
        // The spy was attached while the read was still sleeping, so the single signal it counts
        // is the one for the end of loading.
        QCOMPARE(changes.count(), 1);
    }

    // A keyring unlocked during start still gives the stored mode (the system's
    // shows meanwhile); one that stays locked gives the system mode in the end.
    void lockedKeyringAtStart_data() {
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<ThemeMode>("expected");
        QTest::newRow("unlocked after a second") << true << ThemeMode::Dark;
        QTest::newRow("never unlocked") << false << ThemeMode::System;
    }
    // Two times are checked: after 500 ms the load must still be waiting in both rows, and later
    // it must have ended. In the first row the lock opens at 1000 ms, well within the 10 s of
    // patience, and Dark arrives. In the second the patience of 600 ms runs out and System is the
    // final answer.
    void lockedKeyringAtStart() {
        QFETCH(bool, unlocked);
        QFETCH(ThemeMode, expected);
        auto store = std::make_shared<LockedStore>();
        store->values.insert(kKey, QStringLiteral("dark"));
        auto storage = std::make_shared<TokenStorage>(store);
        // Set before the controller is built, so that its load already runs with this limit. The
        // 600 ms must stay above the 500 ms wait below, or the load could end before it is
        // checked.
        storage->setUnlockPatience(unlocked ? 10s : 600ms);
        // The lambda holds its own share of the store, so the timer can still fire after an early
        // return from the test.
        if (unlocked) QTimer::singleShot(1000, [store] { store->locked = false; });
        ThemeModeController controller(storage);
        QTest::qWait(500);
        QVERIFY(controller.state().isLoading());
        QCOMPARE(controller.mode(), ThemeMode::System);
        QVERIFY(waitUntil([&] { return loaded(controller); }, 5s));
        QCOMPARE(controller.mode(), expected);
    }

    // String literals streamed into a row become QString values, which is why they fit the QString
    // columns. An empty "before" stands for a store without the key.
    void storesWord_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("word");
        QTest::newRow("system over dark") << "dark" << ThemeMode::System << "system";
        QTest::newRow("light over nothing") << "" << ThemeMode::Light << "light";
        QTest::newRow("dark over light") << "light" << ThemeMode::Dark << "dark";
        QTest::newRow("dark over dark") << "dark" << ThemeMode::Dark << "dark";
    }

    // Follows one choice through the whole round trip: load, setMode, the word in the store, and a
    // second controller that reads this word back. Awaiting setMode matters, because the store is
    // compared right after it.
    void storesWord() {
        QFETCH(QString, before);
        QFETCH(ThemeMode, mode);
        QFETCH(QString, word);
        auto store = std::make_shared<MemorySecureStore>();
        if (!before.isEmpty()) store->values.insert(kKey, before);
        auto controller = controllerOver(store);
        // Waiting for the load first keeps this test about storing alone; a choice made during the
        // load is covered by choiceBeforeLoadWins.
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        await(controller->setMode(mode));
        // The word itself, never a number, and system is stored rather than removed.
        QCOMPARE(store->values.value(kKey), word);
        QVERIFY(!store->log.contains(QStringLiteral("remove:theme_mode")));
        QCOMPARE(controller->mode(), mode);
        // A new run over the same store loads what was stored.
        auto next = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*next); }));
        QCOMPARE(next->mode(), mode);
    }

    // The order is observed from inside the store: its hook asks the controller for the mode at
    // the moment the write begins. The 50 ms delay then leaves a gap in which the mode is changed
    // but the key is still absent.
    void publishesBeforeWriting() {
        auto store = std::make_shared<SlowStore>();
        store->writeDelays = {50ms};
        auto controller = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        // Optional, so that a write that has not started (no value) can be told from one that
        // started while the old mode was showing (System).
        std::optional<ThemeMode> shownWhenWriteStarted;
        store->onWriteStarted = [&](const QString &, const QString &) { shownWhenWriteStarted = controller->mode(); };
        QSignalSpy changes(controller.get(), &ThemeModeController::stateChanged);

        bool finished = false;
        // The lambda is kept in a named variable because its coroutine reaches the captures
        // through the lambda object, which therefore has to live until the coroutine is done.
        auto run = [&]() -> QCoro::Task<void> {
            co_await controller->setMode(ThemeMode::Dark);
            finished = true;
        };
        // A QCoro task starts running when it is called, up to its first real suspension. The
        // checks below thus see the state before the event loop has turned once.
        auto task = run();
        // Shown at once, synchronously; the write is still running.
        QCOMPARE(controller->mode(), ThemeMode::Dark);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!finished);
        QVERIFY(!store->values.contains(kKey));
        QCOMPARE(shownWhenWriteStarted, std::optional<ThemeMode>(ThemeMode::Dark));
        // setMode completes only when its write has finished.
        QVERIFY(waitUntil([&] { return finished; }));
        QCOMPARE(store->values.value(kKey), QStringLiteral("dark"));
    }

    // Earlier writes take longer than later ones: without ordering, an older
    // choice would land last in the store.
    void rapidChangesLeaveLastChoiceShownAndStored() {
        auto store = std::make_shared<SlowStore>();
        auto controller = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        // Set only after the load. There is one entry for each of the five choices, the longest
        // first.
        store->writeDelays = {120ms, 60ms, 30ms, 10ms, 1ms};

        const QList<ThemeMode> choices{ThemeMode::Dark, ThemeMode::Light, ThemeMode::System, ThemeMode::Dark,
                                       ThemeMode::Light};
        int completed = 0;
        // Holds the tasks while they run together; the loop awaits none of them, so five changes
        // are under way before the first write finishes.
        std::vector<QCoro::Task<void>> tasks;
        auto one = [&](ThemeMode m) -> QCoro::Task<void> {
            co_await controller->setMode(m);
            ++completed;
        };
        for (ThemeMode m : choices) {
            tasks.push_back(one(m));
            QCOMPARE(controller->mode(), m); // each choice shows at once
        }
        // The counter rises only after a setMode has completed, so reaching five means that no
        // write is left that could still change the store.
        QVERIFY(waitUntil([&] { return completed == int(choices.size()); }, 5s));
        QCOMPARE(controller->mode(), ThemeMode::Light);
        QCOMPARE(store->values.value(kKey), QStringLiteral("light"));
        // Every choice was written, in the order chosen.
        QCOMPARE(store->finishedWrites,
                 (QStringList{QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("system"),
                              QStringLiteral("dark"), QStringLiteral("light")}));
    }

    // A failed write is ignored: the mode stays for this run, the next run
    // finds what was stored before.
    void failedWriteKeepsModeForTheRun() {
        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert(kKey, QStringLiteral("light"));
        auto controller = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        // Switched on after the load, so only the write of the new choice is hit. The await below
        // must still return normally, with the failure swallowed on the way.
        store->failOn(kKey, MemorySecureStore::Write);
        await(controller->setMode(ThemeMode::Dark));
        QCOMPARE(controller->mode(), ThemeMode::Dark);
        QVERIFY(!controller->state().hasError());
        // Needed for the last step of this test, where the first controller writes again. The next
        // controller finds light, since the failed write of dark left the old word in place.
        store->heal();
        auto next = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*next); }));
        QCOMPARE(next->mode(), ThemeMode::Light);
        // A later change still goes through.
        await(controller->setMode(ThemeMode::System));
        QCOMPARE(store->values.value(kKey), QStringLiteral("system"));
    }

    // A choice made while the stored word is still being read wins over it.
    void choiceBeforeLoadWins() {
        auto store = std::make_shared<SlowStore>();
        store->values.insert(kKey, QStringLiteral("dark"));
        store->readDelay = 80ms;
        auto controller = controllerOver(store);
        await(controller->setMode(ThemeMode::Light));
        // The store logs a read only after its 80 ms delay, so two entries mean that both the
        // write of the choice and the read of the old word have gone through.
        QVERIFY(waitUntil([&] { return store->log.size() == 2; }));
        // Gives the controller time to handle the late read result. Without this pause, a "dark"
        // that replaced the choice a moment later would go unnoticed.
        QTest::qWait(150); // the read has finished by now
        QCOMPARE(controller->mode(), ThemeMode::Light);
        QCOMPARE(store->values.value(kKey), QStringLiteral("light"));
    }

    // The controller is destroyed while its write is sleeping for 50 ms. The choice must reach the
    // store all the same, so the rest of the write may not depend on the controller being alive.
    void controllerGoneBeforeWriteFinishes() {
        auto store = std::make_shared<SlowStore>();
        store->writeDelays = {50ms};
        auto controller = controllerOver(store);
        QVERIFY(waitUntil([&] { return loaded(*controller); }));
        auto pending = controller->setMode(ThemeMode::Dark);
        controller.reset();
        QVERIFY(waitUntil([&] { return store->finishedWrites.size() == 1; }));
        QCOMPARE(store->values.value(kKey), QStringLiteral("dark"));
    }

    void wordsAndProvider() {
        QCOMPARE(themeModeWord(ThemeMode::System), QStringLiteral("system"));
        QCOMPARE(themeModeWord(ThemeMode::Light), QStringLiteral("light"));
        QCOMPARE(themeModeWord(ThemeMode::Dark), QStringLiteral("dark"));
        // The reverse lookup reports an unknown word as no value. The fallback to System seen in
        // the load table is therefore added by the code that loads, not by this function.
        QCOMPARE(themeModeFromWord(QStringLiteral("Dark")), std::nullopt);

        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert(kKey, QStringLiteral("dark"));
        // Replacing only the secure store lets the other providers build their real objects on top
        // of it.
        ProviderContainer container({ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, store)});
        ThemeModeController &controller = container.read(themeModeControllerProvider);
        QCOMPARE(&container.read(themeModeControllerProvider), &controller); // one per container
        QVERIFY(waitUntil([&] { return loaded(controller); }));
        QCOMPARE(controller.mode(), ThemeMode::Dark);
        // Its own TokenStorage, over the same secure store as the token's.
        QVERIFY(&container.read(themeStorageProvider) != &container.read(tokenStorageProvider));
        QCOMPARE(container.read(themeStorageProvider).store().get(),
                 container.read(tokenStorageProvider).store().get());
    }
};

// The guiless main supplies a QCoreApplication, whose event loop drives the timers and delayed
// coroutines without needing a display.
QTEST_GUILESS_MAIN(ThemeModeControllerTest)
#include "tst_theme_mode_controller.moc"
