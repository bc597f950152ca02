// The application's start as main() does it: the window at once, the start-up
// collection behind it, the pages once the collection is settled.
#include "app/app_services.h"
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/startup.h"
#include "async_test.h"
#include "core/device/device_providers.h"
#include "core/router/app_router.h"
#include "core/storage/storage_providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_appearance.h"
#include "core/utils/app_settings.h"
#include "memory_secure_store.h"
#include "test_http_server.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <optional>

using namespace std::chrono_literals;
using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

namespace {

// Fixes the system's light or dark setting in the constructor, so that the result does not depend
// on the desktop of the machine running the test.
class FixedAppearance : public SystemAppearance {
public:
    explicit FixedAppearance(bool dark) { setDark(dark); }
};

// The start-up's container: `settings`, `store` as the keychain and, when
// given, a system appearance fixed to dark or light.
std::vector<ProviderContainer::Override> keychainContainer(const AppSettings &settings,
                                                           std::shared_ptr<SecureStore> store,
                                                           std::optional<bool> systemDark = std::nullopt) {
    std::vector<ProviderContainer::Override> overrides{
        ProviderContainer::overrideWithValue(appSettingsProvider, settings),
        ProviderContainer::overrideWith(secureStoreProvider, std::move(store)),
    };
    if (systemDark)
        overrides.push_back(ProviderContainer::overrideWith(
            systemAppearanceProvider,
            std::shared_ptr<SystemAppearance>(std::make_shared<FixedAppearance>(*systemDark))));
    return overrides;
}

// The class name of a QML type carries a generated suffix after an underscore, as in
// LoginScreen_QMLTYPE_12, so the part before the first underscore is the page's name. Gives a null
// string when the window has no pages object or when that object has no current item.
QString pageName(QObject *window) {
    auto *pages = window->property("pages").value<QObject *>();
    auto *page = pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
    return page ? QString::fromLatin1(page->metaObject()->className()).section('_', 0, 0) : QString();
}

// A keychain that takes its time over the theme mode, as a real one on D-Bus.
class SlowThemeStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (key == QLatin1String("theme_mode")) co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return co_await MemorySecureStore::read(std::move(key));
    }
};

// A keychain whose theme answer needs one pass of the event loop.
class QueuedThemeStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (key == QLatin1String("theme_mode")) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return co_await MemorySecureStore::read(std::move(key));
    }
};

// A keychain whose stored session takes `delay` to read: the splash stays that long.
class SlowSessionStore : public MemorySecureStore {
public:
    explicit SlowSessionStore(std::chrono::milliseconds delay) : m_delay(delay) {}
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (key == QLatin1String("access_token")) co_await QCoro::sleepFor(m_delay);
        co_return co_await MemorySecureStore::read(std::move(key));
    }

private:
    std::chrono::milliseconds m_delay;
};

} // namespace

class StartupWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A dark theme stored, a light system and a slow keychain: not one frame
    // of the window shows another colour than the dark page (a first light
    // frame, then a fade through grey, was the flash).
    void darkStartShowsOnlyDarkFrames() {
        auto store = std::make_shared<SlowThemeStore>();
        store->values.insert("device_id", QString(32, u'c'));
        store->values.insert("theme_mode", QStringLiteral("dark"));
        TestHttpServer backend;
        QVERIFY(backend.start());
        AppSettings settings;
        settings.apiBaseUrl = backend.url();
        ProviderContainer container(keychainContainer(settings, store, false));
        StartupEnvironment environment = startupEnvironment(settings, store);
        environment.limit = 500ms;
        QQmlApplicationEngine engine;
        QList<QColor> frames;
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [&](QObject *object) {
            if (auto *window = qobject_cast<QQuickWindow *>(object))
                QObject::connect(
                    window, &QQuickWindow::beforeRendering, window, [&frames, window] { frames << window->color(); },
                    Qt::DirectConnection);
        });
        auto startup = startCrmAppBehindWindow(container, engine, [&] { return collectStartupInfo(environment); });
        QVERIFY(startup);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, 3000));
        QTest::qWait(400);
        QVERIFY(!frames.isEmpty());
        const QColor page = QColor::fromRgba(AppTheme::dark().palette.background);
        for (const QColor &frame : frames) QCOMPARE(frame.name(QColor::HexArgb), page.name(QColor::HexArgb));
    }

    // The keychain answers while the window's QML is being compiled: the window
    // is made shown, in the stored theme's page colour, without waiting for it
    // afterwards (a load that held the event loop got the answer only later).
    void storedThemeArrivesWhileTheWindowCompiles() {
        auto store = std::make_shared<QueuedThemeStore>();
        store->values.insert("theme_mode", QStringLiteral("dark"));
        AppSettings settings;
        settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:9");
        ProviderContainer container(keychainContainer(settings, store, false));
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(container, engine));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->color(), QColor::fromRgba(AppTheme::dark().palette.background));
        QCOMPARE(store->log.value(0), QStringLiteral("read:theme_mode"));
    }

    // Both lookups stall: the window is there within a second in the page
    // colour of the stored (or the system's) theme, with no page yet; the
    // pages start once the collection's limit has decided.
    void windowComesUpWhileBothLookupsStall_data() {
        // An empty storedMode means that no theme entry is stored at all. The last two rows set
        // the stored mode against the system's, so a wrong precedence shows as the wrong colour.
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("nothing stored, light system") << QString() << false << false;
        QTest::newRow("nothing stored, dark system") << QString() << true << true;
        QTest::newRow("stored dark, light system") << "dark" << false << true;
        QTest::newRow("stored light, dark system") << "light" << true << false;
    }

    void windowComesUpWhileBothLookupsStall() {
        QFETCH(QString, storedMode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        TestHttpServer lookups;
        QVERIFY(lookups.start());
        lookups.on("GET", "/", Answer::stalled());
        TestHttpServer backend;
        QVERIFY(backend.start());

        QElapsedTimer clock;
        clock.start();
        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert("device_id", QString(32, u'c'));
        if (!storedMode.isEmpty()) store->values.insert("theme_mode", storedMode);
        AppSettings settings;
        settings.apiBaseUrl = backend.url();
        ProviderContainer container(keychainContainer(settings, store, systemDark));
        StartupEnvironment environment = startupEnvironment(settings, store);
        environment.ipLookupJsonUrl = lookups.url();
        environment.ipLookupTextUrl = lookups.url();
        environment.limit = 1500ms;
        QQmlApplicationEngine engine;
        auto startup = startCrmAppBehindWindow(container, engine, [&] { return collectStartupInfo(environment); });
        QVERIFY(startup);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

        const QColor page =
            QColor::fromRgba(dark ? AppTheme::dark().palette.background : AppTheme::light().palette.background);
        QVERIFY(waitUntil([&] { return window->color() == page; }, 500ms));
        QCOMPARE(window->grabWindow().pixelColor(window->width() / 2, window->height() / 2), page);
        // Nothing that sends requests has been created yet.
        AppServices *services = AppServices::of(&engine);
        QVERIFY(!services->isStarted());
        QCOMPARE(pageName(window), QString());
        QVERIFY(!container.contains(routerProvider));
        QVERIFY(!container.contains(deviceInfoProvider));
        QVERIFY(waitUntil([&] { return !lookups.requests().isEmpty(); }, 1s)); // under way, and stalled

        QVERIFY(waitUntil([&] { return services->isStarted(); }, 5s));
        QVERIFY2(clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(container.read(ipAddressProvider), QStringLiteral("0.0.0.0"));
        QCOMPARE(container.read(deviceInfoProvider).value("device_id"), QString(32, u'c'));
        // Nobody signed in: the splash, then sign-in.
        QVERIFY(waitUntil([&] { return pageName(window) == QStringLiteral("LoginScreen"); }, 5s));
        QCOMPARE(window->color(), page);
    }

    // The window's icon is not painted before the first page: it comes with the
    // first frame past the splash, or a second after the window when the
    // splash stays longer.
    void iconFollowsFirstPage_data() {
        QTest::addColumn<int>("sessionReadMs");
        QTest::addColumn<QString>("pageWithIcon");
        QTest::newRow("session read at once") << 0 << "LoginScreen";
        QTest::newRow("session read slowly") << 2500 << "SplashScreen";
    }

    void iconFollowsFirstPage() {
        QFETCH(int, sessionReadMs);
        QFETCH(QString, pageWithIcon);
        QGuiApplication::setWindowIcon(QIcon());
        TestHttpServer lookups;
        QVERIFY(lookups.start());
        lookups.on("GET", "/", Answer::json(200, R"({"ip":"203.0.113.7"})"));
        TestHttpServer backend;
        QVERIFY(backend.start());
        auto store = std::make_shared<SlowSessionStore>(std::chrono::milliseconds(sessionReadMs));
        store->values.insert("device_id", QString(32, u'c'));
        AppSettings settings;
        settings.apiBaseUrl = backend.url();
        ProviderContainer container(keychainContainer(settings, store));
        StartupEnvironment environment = startupEnvironment(settings, store);
        environment.ipLookupJsonUrl = lookups.url();
        environment.ipLookupTextUrl = lookups.url();
        QQmlApplicationEngine engine;
        auto startup = startCrmAppBehindWindow(container, engine, [&] { return collectStartupInfo(environment); });
        QVERIFY(startup);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QGuiApplication::windowIcon().isNull());
        QString pageAtIcon;
        QVERIFY(waitUntil(
            [&] {
                if (!QGuiApplication::windowIcon().isNull()) pageAtIcon = pageName(window);
                return !pageAtIcon.isEmpty();
            },
            3s));
        QCOMPARE(pageAtIcon, pageWithIcon);
        QVERIFY(!QGuiApplication::windowIcon().pixmap(48).isNull());
        if (sessionReadMs > 0)
            QVERIFY(waitUntil([&] { return pageName(window) == QStringLiteral("LoginScreen"); }, 5s));
    }
};

// Needs the full GUI application, since the test shows and grabs a real window.
QTEST_MAIN(StartupWindowTest)
#include "tst_startup_window.moc"
