#include "app/crm_app.h"

#include "app/app_services.h"
#include "app/toolkit_locale.h"
#include "core/router/app_router.h"
#include "core/theme/brand_logo_art.h"
#include "core/theme/theme_fonts.h"
#include "core/theme/theme_mode_controller.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// The icon is looked up in the icon theme and the mark painted at every icon
// size, which the first page need not wait for: the window gets it with the
// first frame past the splash, at the latest a second after it was loaded.
void giveIconAfterFirstPage(QQuickWindow *window, QPointer<AppServices> services) {
    if (!window) {
        QGuiApplication::setWindowIcon(brand::windowIcon());
        return;
    }
    auto *latest = new QTimer(window);
    latest->setSingleShot(true);
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto given = std::make_shared<bool>(false);
    const auto give = [latest, connection, given] {
        // A frame queued before the disconnect still arrives.
        if (std::exchange(*given, true)) return;
        QObject::disconnect(*connection);
        latest->stop();
        latest->deleteLater();
        QGuiApplication::setWindowIcon(brand::windowIcon());
    };
    QObject::connect(latest, &QTimer::timeout, window, give);
    // Queued: with the threaded render loop frames are swapped off the GUI thread.
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [services, give] {
            if (services && services->isStarted() && services->router()->location() != QLatin1String("/splash")) give();
        },
        Qt::QueuedConnection);
    latest->start(1000);
}

// The pages most starts show first, compiled on the loader thread while the
// window waits for the keychain: the stack then only creates them. Kept with
// the engine so that the type cache keeps them.
void compileAhead(QQmlEngine &engine, const QList<QUrl> &pages) {
    for (const QUrl &page : pages) new QQmlComponent(&engine, page, QQmlComponent::Asynchronous, &engine);
}

} // namespace

bool startCrmApp(ProviderContainer &container, QQmlApplicationEngine &engine) {
    // Qt's own panels speak Hungarian too: texts, dates and numbers.
    installHungarianToolkit(&engine);
    engine.setUiLanguage(QStringLiteral("hu_HU"));
    // Before the window exists: the launcher entry and the task bar find the
    // window by this id (Wayland app id).
    QGuiApplication::setDesktopFileName(brand::applicationId());
    // The first frame waits for the stored theme (Main.qml), so the keychain is
    // asked first, and its answers come in while the loader thread compiles the
    // window; a synchronous load would hold the GUI thread waiting for it.
    const QUrl root(QStringLiteral("qrc:/Veltrin/App/app/Main.qml"));
    installThemeQml(container, engine); // the modules' import path, before the compile
    QQmlComponent compiled(&engine);
    compiled.loadUrl(root, QQmlComponent::Asynchronous);
    container.read(themeModeControllerProvider);
    // Queued behind the keychain's first step; the Theme singleton loads them
    // itself if the window is compiled first.
    QMetaObject::invokeMethod(
        &engine, [] { loadThemeFonts(); }, Qt::QueuedConnection);
    // Nothing else of the app runs in this loop: the services come after it.
    if (compiled.isLoading()) {
        QEventLoop wait;
        QObject::connect(&compiled, &QQmlComponent::statusChanged, &wait, &QEventLoop::quit);
        wait.exec();
    }
    AppServices *services = AppServices::install(container, engine);
    // The compiled window comes from the engine's type cache.
    engine.load(root);
    if (engine.rootObjects().isEmpty()) return false;
    compileAhead(engine, {AppRouter::pageUrl(QStringLiteral("/splash")), AppRouter::pageUrl(QStringLiteral("/login"))});
    giveIconAfterFirstPage(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()), services);
    return true;
}

std::optional<QCoro::Task<void>> startCrmAppBehindWindow(ProviderContainer &container, QQmlApplicationEngine &engine,
                                                         const std::function<QCoro::Task<StartupInfo>()> &collect) {
    if (!startCrmApp(container, engine)) return std::nullopt;
    QPointer<AppServices> services = AppServices::of(&engine);
    return startBehindWindow(container, collect(), [services] {
        if (services) services->markStarted();
    });
}
