// veltrincrm-scenario-probe: the app's own start-up (as src/main.cpp; keep the
// two in step), then one scripted scenario against the backend the runner
// provides. Marks on stderr (bench_marks.h):
//
//   pages                 10 s windows: sign-in (twice), home, profile, profile
//                         covered by a sheet, window minimised
//                         -> bench: window <page> ...
//   signin N              N sign-ins by the Enter key in the password field:
//                         -> bench: signin <i> press=<s> home-frame=<s>
//   cycles N              N sign-in / profile / sign-out cycles:
//                         -> bench: cycle <i> rss_kib=.. hwm_kib=..
//   sessions R N          R times: sign in, open the profile page with the
//                         backend's N sessions, sign out; the last time, fling
//                         the sessions list (when it scrolls) four times
//                         -> bench: open <i> push=<s> frame=<s>
//                         -> bench: fling <k> times=<s>,<s>,...
//                         -> bench: reference times=... (4 s of the header's
//                            own animation before the flings)
//   shots DIR             the window's own grab of sign-in, home, profile and
//                         profile under a sheet, as DIR/<page>.png (to look at
//                         what each scene-graph backend draws)
//
// Settings: VELTRIN_BENCH_EMAIL / VELTRIN_BENCH_PASSWORD (the account),
// VELTRIN_BENCH_WINDOW_MS (10000), VELTRIN_BENCH_SETTLE_MS (1500),
// VELTRIN_BENCH_WINDOWS (measure only these windows of `pages`),
// VELTRIN_BENCH_STOP (objectNames on the profile page whose `running` is set
// to false once it is open).
// Exits 3 when a page does not come in time.
#include "bench_marks.h"

#include "app/app_services.h"
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/render_backend.h"
#include "app/startup.h"
#include "core/router/app_router.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// By object name through the visual tree: a Repeater's or a view's delegates
// have no QObject parent, so findChild does not reach them.
QQuickItem *findItem(QQuickItem *root, const QString &name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name)) return found;
    return nullptr;
}

int envMs(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench: failed %s\n", what);
    std::fflush(stderr);
    std::exit(3);
}

class Scenario {
public:
    Scenario(QQuickWindow *window, AppServices *services) : m_window(window), m_services(services), m_frames(window) {
        // What a frame shows is read while the GUI thread is blocked for its sync.
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                std::lock_guard lock(m_mutex);
                if (!m_waitPage.isEmpty() && (m_condition ? m_condition() : pageName() == m_waitPage)) m_synced = true;
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                const double now = bench::monotonicSeconds();
                std::lock_guard lock(m_mutex);
                if (m_synced && m_pageFrameAt == 0) {
                    m_pageFrameAt = now;
                    if (m_frameLoop) QMetaObject::invokeMethod(m_frameLoop, &QEventLoop::quit, Qt::QueuedConnection);
                }
                m_frameTimes.append(now);
            },
            Qt::DirectConnection);
        QObject::connect(services->router(), &AppRouter::locationChanged, window, [this] {
            if (m_navAt == 0 && !m_waitPage.isEmpty()) m_navAt = bench::monotonicSeconds();
        });
    }

    int windowMs = envMs("VELTRIN_BENCH_WINDOW_MS", 10000);
    int settleMs = envMs("VELTRIN_BENCH_SETTLE_MS", 1500);
    QString email = qEnvironmentVariable("VELTRIN_BENCH_EMAIL", QStringLiteral("bench@example.com"));
    QString password = qEnvironmentVariable("VELTRIN_BENCH_PASSWORD", QStringLiteral("Bench-password-1"));

    QQuickItem *page() const {
        auto *pages = m_window->property("pages").value<QQuickItem *>();
        return pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QString pageName() const {
        const QQuickItem *p = page();
        return p ? p->objectName() : QString();
    }
    bool settledOn(const QString &name) const {
        auto *pages = m_window->property("pages").value<QQuickItem *>();
        return pageName() == name && pages && !pages->property("busy").toBool();
    }
    void waitFor(const QString &name, int limitMs = 20000) {
        if (!QTest::qWaitFor([&] { return settledOn(name); }, limitMs)) {
            std::fprintf(stderr, "bench: no %s within %d ms (on %s)\n", qPrintable(name), limitMs,
                         qPrintable(pageName()));
            fail("waiting for a page");
        }
    }
    void settle() { QTest::qWait(settleMs); }
    // VELTRIN_BENCH_WINDOWS=a,b: measure only those (the pages are still visited).
    QStringList only = qEnvironmentVariable("VELTRIN_BENCH_WINDOWS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    void window(const char *label) {
        if (only.isEmpty() || only.contains(QLatin1String(label))) {
            bench::measureWindow(label, windowMs, m_frames, m_timers);
        }
    }

    // Fills the form and presses Enter in the password field; returns the time
    // of the key press and the time of the first frame that showed `target`.
    std::pair<double, double> signIn(const QString &target = QStringLiteral("homeScreen")) {
        waitFor(QStringLiteral("loginScreen"));
        QQuickItem *emailField = page()->findChild<QQuickItem *>(QStringLiteral("emailField"));
        QQuickItem *passwordField = page()->findChild<QQuickItem *>(QStringLiteral("passwordField"));
        if (!emailField || !passwordField) fail("finding the sign-in fields");
        emailField->setProperty("text", email);
        passwordField->setProperty("text", password);
        auto *input = passwordField->property("input").value<QQuickItem *>();
        if (!input) fail("finding the password input");
        input->forceActiveFocus();
        QTest::qWait(50);
        arm(target);
        const double press = bench::monotonicSeconds();
        QTest::keyClick(m_window, Qt::Key_Return);
        const double frame = waitFrameOf(target);
        waitFor(target);
        return {press, frame};
    }

    void openProfile() {
        m_services->router()->push(QStringLiteral("/profile"));
        waitFor(QStringLiteral("profileScreen"));
        // VELTRIN_BENCH_STOP=name,name: those items' `running` set to false, to
        // tell what each animation costs.
        for (const QString &name :
             qEnvironmentVariable("VELTRIN_BENCH_STOP").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // the header comes with the loaded user, after the page itself
            // and inside a list's delegate, which has no QObject parent
            QObject *item = nullptr;
            const bool found = QTest::qWaitFor([&] { return (item = findItem(page(), name)) != nullptr; }, 5000);
            if (!found || !item->setProperty("running", false)) fail("stopping an animation");
        }
    }

    // The keychain of an earlier run in the same session may still hold a session.
    void startSignedOut() {
        if (!QTest::qWaitFor(
                [&] { return settledOn(QStringLiteral("loginScreen")) || settledOn(QStringLiteral("homeScreen")); },
                20000))
            fail("waiting for the first page");
        if (settledOn(QStringLiteral("homeScreen"))) signOut();
    }

    void signOut() {
        m_services->auth()->startLogout();
        waitFor(QStringLiteral("loginScreen"));
    }

    // A bottom sheet of the design system over the current page.
    QObject *coverWithSheet(QQmlEngine &engine) {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Veltrin.Theme\n"
                          "BottomSheet { Item { implicitHeight: 320; implicitWidth: 400 } }",
                          QUrl(QStringLiteral("qrc:/bench/Sheet.qml")));
        QObject *sheet =
            component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(page())}});
        if (!sheet) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(component.errorString()));
            fail("creating a sheet");
        }
        sheet->setParent(page());
        QMetaObject::invokeMethod(sheet, "open");
        if (!QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000)) fail("opening the sheet");
        return sheet;
    }

    // What a window manager does when it iconifies a window (ICCCM): the state
    // Iconic, then the window unmapped. Xvfb runs no window manager.
    void minimise() {
        auto *native = QGuiApplication::platformNativeInterface();
        auto *connection = static_cast<xcb_connection_t *>(
            native ? native->nativeResourceForIntegration(QByteArrayLiteral("connection")) : nullptr);
        if (!connection) fail("finding the X connection (minimising needs xcb)");
        const auto window = xcb_window_t(m_window->winId());
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 8, "WM_STATE"), nullptr);
        if (!reply) fail("finding WM_STATE");
        const xcb_atom_t wmState = reply->atom;
        std::free(reply);
        const uint32_t iconic[2] = {3, XCB_NONE};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, iconic);
        xcb_unmap_window(connection, window);
        xcb_flush(connection);
        if (!QTest::qWaitFor([&] { return m_window->visibility() == QWindow::Minimized && !m_window->isExposed(); },
                             5000))
            fail("minimising");
    }

    const QList<double> frameTimesSince(double since) {
        std::lock_guard lock(m_mutex);
        QList<double> out;
        for (double t : m_frameTimes)
            if (t >= since) out.append(t);
        return out;
    }
    void clearFrameTimes() {
        std::lock_guard lock(m_mutex);
        m_frameTimes.clear();
    }

    // The next frame that `condition` holds for, instead of a page (checked
    // while the frame is synchronised).
    void armCondition(const QString &label, std::function<bool()> condition) {
        arm(label);
        std::lock_guard lock(m_mutex);
        m_condition = std::move(condition);
    }
    void arm(const QString &target) {
        std::lock_guard lock(m_mutex);
        m_condition = nullptr;
        m_waitPage = target;
        m_synced = false;
        m_pageFrameAt = 0;
        m_navAt = 0;
    }
    // Waits in a plain event loop, as the app's own: QTest::qWaitFor sleeps
    // 10 ms between its passes, which delays every step of the sign-in that
    // comes back through the event loop (keychain, network) by up to 10 ms.
    double waitFrameOf(const QString &target) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(20000);
        bool wait = false;
        {
            std::lock_guard lock(m_mutex);
            wait = m_pageFrameAt == 0;
            if (wait) m_frameLoop = &loop;
        }
        if (wait) loop.exec();
        double at = 0;
        {
            std::lock_guard lock(m_mutex);
            m_frameLoop = nullptr;
            at = m_pageFrameAt;
            m_waitPage.clear();
            m_condition = nullptr;
        }
        const bool seen = at != 0;
        if (!seen) {
            std::fprintf(stderr, "bench: no frame of %s (on %s)\n", qPrintable(target), qPrintable(pageName()));
            fail("waiting for a frame");
        }
        return at;
    }

    QQuickWindow *m_window;
    AppServices *m_services;
    bench::FrameCounter m_frames;
    bench::TimerTally m_timers;
    std::mutex m_mutex;
    QString m_waitPage;
    std::function<bool()> m_condition;
    bool m_synced = false;
    double m_pageFrameAt = 0;
    QEventLoop *m_frameLoop = nullptr; // quit by the frame that showed the page
    double m_navAt = 0; // the router's move during a sign-in
    QList<double> m_frameTimes;
};

// The window gets the input focus as a desktop would give it (Xvfb runs no
// window manager), so the focused field's caret blinks as it does for a user.
// A request made before the server has mapped the window can get lost, so it
// waits for the window to be exposed and asks again a few times.
void activate(QQuickWindow *window) {
    if (!QTest::qWaitForWindowExposed(window, 10000)) fail("waiting for the window to be exposed");
    for (int attempt = 0; attempt < 5; ++attempt) {
        window->requestActivate();
        if (QTest::qWaitForWindowActive(window, 2000)) return;
    }
    fail("activating the window");
}

void pages(Scenario &s, QQmlEngine &engine) {
    s.startSignedOut();
    s.settle();
    s.window("signin");
    s.window("signin-later");
    s.signIn();
    s.settle();
    s.window("home");
    s.openProfile();
    s.settle();
    s.window("profile");
    QObject *sheet = s.coverWithSheet(engine);
    s.settle();
    s.window("profile-covered");
    QMetaObject::invokeMethod(sheet, "close");
    if (!QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 5000)) fail("closing the sheet");
    s.settle();
    s.window("profile-again");
    s.minimise();
    s.settle();
    s.window("minimised");
}

void signIns(Scenario &s, int count) {
    s.startSignedOut();
    for (int i = 0; i < count; ++i) {
        const auto [press, frame] = s.signIn();
        std::fprintf(stderr, "bench: signin %d press=%.6f navigated=%.6f home-frame=%.6f\n", i, press, s.m_navAt,
                     frame);
        std::fflush(stderr);
        s.settle();
        s.signOut();
        s.settle();
    }
}

void cycles(Scenario &s, int count) {
    s.startSignedOut();
    for (int i = 0; i < count; ++i) {
        s.signIn();
        s.openProfile();
        QTest::qWait(300);
        s.signOut();
        QTest::qWait(100);
        std::fprintf(stderr, "bench: cycle %d rss_kib=%ld hwm_kib=%ld\n", i, bench::statusKib("VmRSS"),
                     bench::statusKib("VmHWM"));
        std::fflush(stderr);
    }
}

// Waits in a plain event loop (no sleeps between passes, which would hold
// frames back) until `signal` of `sender` or `limitMs`.
void waitForSignal(QObject *sender, const char *signal, int limitMs) {
    QEventLoop loop;
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    loop.exec();
}

// Four flings of the sessions list, three down and one back up, as a wheel or
// touchpad fling would start them; every frame's time while each one runs.
void flingSessions(Scenario &s, QQuickItem *list) {
    // The reference: the same window's frames while only the header animates
    // (timer-driven), so a late frame here is the machine's, not the list's.
    {
        const double start = bench::monotonicSeconds();
        QEventLoop loop;
        QTimer::singleShot(4000, &loop, &QEventLoop::quit);
        loop.exec();
        QStringList times;
        for (double t : s.frameTimesSince(start)) times << QString::number(t, 'f', 6);
        std::fprintf(stderr, "bench: reference start=%.6f times=%s\n", start, qPrintable(times.join(QLatin1Char(','))));
        std::fflush(stderr);
    }
    if (QQuickItem *content = findItem(s.page(), QStringLiteral("content")))
        QMetaObject::invokeMethod(content, "reveal", Q_ARG(QVariant, QVariant::fromValue(list)));
    s.settle();
    for (int k = 0; k < 4; ++k) {
        const double start = bench::monotonicSeconds();
        const qreal velocity = k == 3 ? 2500 : -2500;
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, velocity));
        if (list->property("moving").toBool()) waitForSignal(list, SIGNAL(movementEnded()), 10000);
        const double end = bench::monotonicSeconds();
        QStringList times;
        for (double t : s.frameTimesSince(start))
            if (t <= end) times << QString::number(t, 'f', 6);
        std::fprintf(stderr, "bench: fling %d start=%.6f end=%.6f contentY=%.0f times=%s\n", k, start, end,
                     list->property("contentY").toDouble(), qPrintable(times.join(QLatin1Char(','))));
        std::fflush(stderr);
        s.settle();
    }
}

void sessionsScenario(Scenario &s, int rounds, int expected) {
    s.startSignedOut();
    for (int i = 0; i < rounds; ++i) {
        s.signIn();
        s.settle();
        QQuickItem *shown = nullptr;
        s.armCondition(QStringLiteral("sessionsList"), [&s, &shown, expected] {
            QQuickItem *page = s.page();
            if (!page || page->objectName() != QLatin1String("profileScreen")) return false;
            auto *list = findItem(page, QStringLiteral("sessionsList"));
            if (!list || !list->isVisible() || list->property("count").toInt() != expected) return false;
            shown = list;
            return true;
        });
        const double push = bench::monotonicSeconds();
        s.m_services->router()->push(QStringLiteral("/profile"));
        const double frame = s.waitFrameOf(QStringLiteral("sessionsList"));
        std::fprintf(stderr, "bench: open %d push=%.6f frame=%.6f\n", i, push, frame);
        std::fflush(stderr);
        s.waitFor(QStringLiteral("profileScreen"));
        s.settle();
        if (i == rounds - 1 && shown && shown->property("interactive").toBool()) flingSessions(s, shown);
        s.signOut();
        s.settle();
    }
}

void shots(Scenario &s, QQmlEngine &engine, const QString &dir) {
    const auto save = [&](const char *name) {
        QTest::qWait(800);
        const QString file = dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        if (!s.m_window->grabWindow().save(file)) fail("saving a shot");
        std::fprintf(stderr, "bench: shot %s\n", qPrintable(file));
    };
    s.startSignedOut();
    save("signin");
    s.signIn();
    save("home");
    s.openProfile();
    save("profile");
    s.coverWithSheet(engine);
    save("profile-covered");
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    applyRenderBackend();
    const QStringList args = QCoreApplication::arguments();
    const QString scenario = args.value(1);
    const QString argument = args.value(2, QStringLiteral("1"));
    const int count = argument.toInt();
    if (scenario != QLatin1String("pages") && scenario != QLatin1String("signin") &&
        scenario != QLatin1String("cycles") && scenario != QLatin1String("shots") &&
        scenario != QLatin1String("sessions")) {
        std::fprintf(stderr,
                     "usage: veltrincrm-scenario-probe pages | signin N | cycles N | sessions ROUNDS N | shots DIR\n");
        return 2;
    }

    QString error;
    const std::optional<AppSettings> settings =
        AppSettings::parse({args.first()}, QProcessEnvironment::systemEnvironment(), &error);
    if (!settings) {
        std::fprintf(stderr, "veltrincrm-scenario-probe: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    // As src/main.cpp: the window at once, the start-up collection behind it.
    ProviderContainer container({ProviderContainer::overrideWithValue(appSettingsProvider, *settings)});
    QQmlApplicationEngine engine;
    auto startup = startCrmAppBehindWindow(container, engine, [&] {
        return collectStartupInfo(startupEnvironment(*settings, container.readShared(secureStoreProvider)));
    });
    if (!startup) return 1;
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    AppServices *services = AppServices::of(&engine);
    if (!window || !services) return 1;

    std::unique_ptr<Scenario> scenarioRun;
    QTimer::singleShot(0, &app, [&] {
        // The router and the pages exist once the start-up values are fixed.
        if (!QTest::qWaitFor([&] { return startup->isReady(); }, 20000)) fail("waiting for the start-up collection");
        scenarioRun = std::make_unique<Scenario>(window, services);
        Scenario &s = *scenarioRun;
        activate(window);
        if (scenario == QLatin1String("pages"))
            pages(s, engine);
        else if (scenario == QLatin1String("signin"))
            signIns(s, count);
        else if (scenario == QLatin1String("cycles"))
            cycles(s, count);
        else if (scenario == QLatin1String("shots"))
            shots(s, engine, argument);
        else if (scenario == QLatin1String("sessions"))
            sessionsScenario(s, count, args.value(3).toInt());
        std::fprintf(stderr, "bench: done\n");
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    return app.exec();
}
