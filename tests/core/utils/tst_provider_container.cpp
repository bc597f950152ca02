/*
 * Tests of the container that builds and shares the program's objects, and of the AsyncValue state
 * that views read. A counter shared by the tests shows how often a factory ran, and a provider
 * that reads another one shows that dependencies go through the same container. Start-up values
 * are the special case: reading one that was not fixed throws. The AsyncValue tests go from
 * loading through data, refresh and failure and check which parts of the state survive each
 * change.
 */
#include "core/device/device_providers.h"
#include "core/storage/storage_providers.h"
#include "core/utils/async_value.h"
#include "core/utils/provider_container.h"
#include "memory_secure_store.h"

#include <QtTest>

namespace {
// Counts factory runs across containers, so a test that makes two containers sees the sum.
int builds = 0;
// The value tells which build it came from: the first after a reset gives 41 + 1 = 42, the second
// 43.
const Provider<int> countingProvider("countingProvider", [](ProviderContainer &) {
    ++builds;
    return std::make_shared<int>(41 + builds);
});
// Reads through the container it is handed, so it picks up a fixed value where that container has
// one.
const Provider<QString> dependentProvider("dependentProvider", [](ProviderContainer &c) {
    return std::make_shared<QString>(QString::number(c.read(countingProvider)));
});
} // namespace

class ProviderContainerTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init ahead of each test function; without the reset the expected 42 and 43
    // would depend on the tests run before.
    void init() { builds = 0; }

    void createsLazilyOncePerContainer() {
        ProviderContainer container;
        QCOMPARE(builds, 0);
        // This read builds both: the dependent factory asks for the counting one, gets 42 and
        // turns it into text.
        QCOMPARE(container.read(dependentProvider), QStringLiteral("42"));
        QCOMPARE(container.read(countingProvider), 42);
        // Still one build, so the direct read got the instance already made for the dependent
        // provider.
        QCOMPARE(builds, 1);
        ProviderContainer other;
        QCOMPARE(other.read(countingProvider), 43); // each container has its own instances
    }

    void fixedValuesWinOverFactories() {
        ProviderContainer container({ProviderContainer::overrideWithValue(countingProvider, 7)});
        QCOMPARE(container.read(dependentProvider), QStringLiteral("7"));
        // The factory must not run at all, not even with its result thrown away.
        QCOMPARE(builds, 0);
    }

    void unfixedStartupValuesFailWithTheirMessages_data() {
        QTest::addColumn<int>("which");
        // Stands for the provider to read: 0 is deviceInfoProvider, anything else
        // ipAddressProvider.
        QTest::addColumn<QString>("message");
        QTest::newRow("device") << 0 << "A deviceInfoProvider-t a main()-ben override-olni kell.";
        QTest::newRow("ip") << 1 << "Az ipAddressProvider-t a main()-ben override-olni kell.";
    }
    void unfixedStartupValuesFailWithTheirMessages() {
        QFETCH(int, which);
        QFETCH(QString, message);
        ProviderContainer container;
        try {
            if (which == 0)
                container.read(deviceInfoProvider);
            else
                container.read(ipAddressProvider);
            // Reached only when the read returned instead of throwing. The handler takes
            // NotImplementedError alone, so another exception type does not pass for the expected
            // one.
            QFAIL("reading an unfixed provider must fail");
        } catch (const NotImplementedError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        // With the value fixed the same read succeeds.
        ProviderContainer fixed({ProviderContainer::overrideWithValue(ipAddressProvider, QStringLiteral("1.2.3.4"))});
        QCOMPARE(fixed.read(ipAddressProvider), QStringLiteral("1.2.3.4"));
    }

    void tokenAndThemeStorageAreSeparateInstancesOverOneStore() {
        auto store = std::make_shared<MemorySecureStore>();
        // The template argument is spelled out because the pointer is to MemorySecureStore while
        // the provider deals in SecureStore.
        ProviderContainer container({ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, store)});
        TokenStorage &tokens = container.read(tokenStorageProvider);
        TokenStorage &themes = container.read(themeStorageProvider);
        // read returns a reference to the container's instance, so two addresses mean two objects;
        // the next checks show that both use the one store.
        QVERIFY(&tokens != &themes);
        QCOMPARE(tokens.store().get(), store.get());
        QCOMPARE(themes.store().get(), store.get());
    }

    void asyncValueRefreshKeepsPreviousState() {
        auto loading = AsyncValue<int>::loading();
        QVERIFY(loading.isLoading() && !loading.hasValue() && !loading.hasError());

        auto data = AsyncValue<int>::data(5);
        // refreshing sets the loading flag on top of the old state, so isLoading and hasValue hold
        // at once.
        auto refreshingData = data.refreshing();
        QVERIFY(refreshingData.isLoading());
        QVERIFY(refreshingData.hasValue());
        QCOMPARE(*refreshingData.value(), 5);

        auto failed = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("hiba"));
        QVERIFY(failed.hasError() && !failed.hasValue());
        auto refreshingError = failed.refreshing();
        QVERIFY(refreshingError.isLoading());
        QVERIFY(refreshingError.hasError());
        QCOMPARE(refreshingError.errorMessage(), QStringLiteral("hiba"));
        // An error with no earlier value has nothing to return, so the fallback comes back.
        QCOMPARE(refreshingError.valueOr(-1), -1);
    }

    // An error after a value carries it on; views still see an error throughout.
    void asyncValueErrorCarriesThePreviousValue() {
        const auto boom = std::make_exception_ptr(std::runtime_error("x"));
        const auto first = AsyncValue<int>::loading().failed(boom, QStringLiteral("első"));
        QVERIFY(first.hasError());
        QVERIFY(!first.currentValue()); // nothing to carry from the first load

        const auto failed = AsyncValue<int>::data(5).refreshing().failed(boom, QStringLiteral("hiba"));
        QVERIFY(failed.hasError() && !failed.hasValue());
        // value() answers for the present state and is empty after an error, while currentValue()
        // still gives the 5 from before the refresh.
        QVERIFY(!failed.value());
        QCOMPARE(*failed.currentValue(), 5);

        // Refreshing from there still shows the error, and still carries 5.
        const auto again = failed.refreshing();
        QVERIFY(again.isLoading() && again.hasError() && !again.hasValue());
        QCOMPARE(again.errorMessage(), QStringLiteral("hiba"));
        QCOMPARE(*again.currentValue(), 5);
        // A second failure keeps carrying it.
        QCOMPARE(*again.failed(boom, QStringLiteral("megint")).currentValue(), 5);

        // Data replaces everything.
        const auto replaced = AsyncValue<int>::data(6);
        QCOMPARE(*replaced.currentValue(), 6);
        QCOMPARE(*replaced.refreshing().currentValue(), 6);
    }

    // Fixed at creation or later (start-up fixes what it collected): read as given, never built.
    void fixedValuesAreReadAsGiven() {
        ProviderContainer container({ProviderContainer::overrideWithValue(countingProvider, 7)});
        QCOMPARE(container.read(countingProvider), 7);
        ProviderContainer later;
        // Fixed ahead of the first read, so the factory has not yet been needed.
        later.fix(countingProvider, 8);
        QCOMPARE(later.read(countingProvider), 8);
        QCOMPARE(builds, 0);
    }
};

QTEST_GUILESS_MAIN(ProviderContainerTest)
#include "tst_provider_container.moc"
