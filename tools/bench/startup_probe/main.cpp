// veltrincrm-startup-probe: the same start-up calls as src/main.cpp (keep the
// two in step), observed from outside the app's code:
//   bench: app-created / root-loaded <s>   the phases before it
//   bench: first-frame <s>             when the window's first frame is swapped
//   bench: first-frame-page <location> <page type>   what that frame showed
//   bench: pages-started <s>           the start-up values are fixed, the router starts
//   bench: signin-created <s>          the router moved to the sign-in page and the window made it
//   bench: signin <s>                  the sign-in page is current and settled
//   bench: signin-frame <s>            the first frame swapped that was synchronised with the
//                                      sign-in page current and at rest (its text at its place)
//   bench: peak-rss-kib <KiB>          VELTRIN_BENCH_SETTLE_MS after that, then quit
// Exits 3 when the sign-in page does not come within VELTRIN_BENCH_LIMIT_MS.
#include "bench_marks.h"

#include "app/app_services.h"
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/render_backend.h"
#include "app/startup.h"
#include "core/router/app_router.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

int envMs(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QQuickItem *currentPage(QQuickWindow *window) {
    auto *pages = window->property("pages").value<QQuickItem *>();
    return pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
}

bool pagesBusy(QQuickWindow *window) {
    auto *pages = window->property("pages").value<QQuickItem *>();
    return pages && pages->property("busy").toBool();
}

QByteArray typeName(const QObject *object) { return object ? QByteArray(object->metaObject()->className()) : "none"; }

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    applyRenderBackend();
    std::fprintf(stderr, "bench: app-created %.6f\n", bench::monotonicSeconds());

    QString error;
    const std::optional<AppSettings> settings =
        AppSettings::parse(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), &error);
    if (!settings) {
        std::fprintf(stderr, "veltrincrm-startup-probe: %s\n", error.toLocal8Bit().constData());
        return 2;
    }

    // As src/main.cpp: the window at once, the start-up collection behind it.
    ProviderContainer container({ProviderContainer::overrideWithValue(appSettingsProvider, *settings)});
    QQmlApplicationEngine engine;
    auto startup = startCrmAppBehindWindow(container, engine, [&] {
        return collectStartupInfo(startupEnvironment(*settings, container.readShared(secureStoreProvider)));
    });
    if (!startup) return 1;
    std::fprintf(stderr, "bench: root-loaded %.6f\n", bench::monotonicSeconds());

    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    AppServices *services = AppServices::of(&engine);
    if (!window || !services) return 1;
    // The router exists once the start-up values are fixed (the pages start then).
    std::atomic<AppRouter *> router{nullptr};
    const auto location = [&]() -> QByteArray {
        AppRouter *r = router.load();
        return r ? r->location().toUtf8() : QByteArrayLiteral("(pages not started)");
    };

    // What the first frame shows is read while the GUI thread is blocked for
    // the sync, so it is the state that frame was made from.
    std::mutex firstSyncMutex;
    QByteArray firstLocation;
    QByteArray firstPage;
    bool synced = false;
    // Set while the GUI thread is blocked for a sync that saw the sign-in page
    // current and at rest; the frame made from it is the first one with its text.
    std::atomic_bool signinSynced{false};
    std::atomic_bool signinFramed{false};
    const auto signinAtRest = [&] {
        const QQuickItem *page = currentPage(window);
        return page && typeName(page).startsWith("LoginScreen") && !pagesBusy(window);
    };
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (!signinSynced.load() && signinAtRest()) signinSynced = true;
            std::lock_guard lock(firstSyncMutex);
            if (synced) return;
            synced = true;
            firstLocation = location();
            firstPage = typeName(currentPage(window));
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!signinSynced.load() || signinFramed.exchange(true)) return;
            std::fprintf(stderr, "bench: signin-frame %.6f\n", bench::monotonicSeconds());
            std::fflush(stderr);
        },
        Qt::DirectConnection);
    bench::markFirstFrame(window, [&] {
        std::lock_guard lock(firstSyncMutex);
        std::fprintf(stderr, "bench: first-frame-page %s %s\n", firstLocation.constData(), firstPage.constData());
    });

    const int settleMs = envMs("VELTRIN_BENCH_SETTLE_MS", 1000);
    const int limitMs = envMs("VELTRIN_BENCH_LIMIT_MS", 20000);
    // The sign-in page counts once it is the stack's current, finished page.
    QObject::connect(services, &AppServices::startedChanged, &app, [&] {
        if (router.load()) return;
        router = services->router();
        std::fprintf(stderr, "bench: pages-started %.6f\n", bench::monotonicSeconds());
        // after the window has made the page: the router's own connection comes first
        QObject::connect(router.load(), &AppRouter::navigated, &app, [](int, const QString &location) {
            if (location == QLatin1String("/login"))
                std::fprintf(stderr, "bench: signin-created %.6f\n", bench::monotonicSeconds());
        });
    });
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!router.load()) {
            if (!startup->isReady()) return;
            router = services->router();
        }
        const QQuickItem *page = currentPage(window);
        if (router.load()->location() != QLatin1String("/login") || !page ||
            !typeName(page).startsWith("LoginScreen") || pagesBusy(window))
            return;
        poll.stop();
        std::fprintf(stderr, "bench: signin %.6f\n", bench::monotonicSeconds());
        std::fflush(stderr);
        QTimer::singleShot(settleMs, &app, [] {
            bench::printPeakRss();
            QCoreApplication::quit();
        });
    });
    poll.start();
    QTimer::singleShot(limitMs, &app, [&] {
        if (!poll.isActive()) return;
        std::fprintf(stderr, "bench: no sign-in page within %d ms (at %s)\n", limitMs, location().constData());
        QCoreApplication::exit(3);
    });
    return app.exec();
}
