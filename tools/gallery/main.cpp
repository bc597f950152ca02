// veltrincrm-gallery: every control of the design system (Veltrin.Theme) in the light and the
// dark theme, in two windows side by side, for developers and screenshots.
//
//   veltrincrm-gallery [--theme light|dark] [--open dialog|sheet|fullsheet|menu|focus]
//                      [--screenshot FILE] [--delay MS]
//
// Without --theme both windows open (light at x 0, dark beside it). With
// --screenshot each window is saved after --delay ms (default 1500; FILE gets
// "-light"/"-dark" before its extension when both are shown) and the program
// ends.
#include "core/storage/secure_store.h"
#include "core/storage/storage_providers.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"

#include <QCommandLineParser>
#include <QtQml/qqmlextensionplugin.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <vector>

// Only the controls are needed, not the screens.
Q_IMPORT_QML_PLUGIN(Veltrin_ThemePlugin)

namespace {

// The gallery never touches the keychain: it shows themes without storing a mode.
class GalleryStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto it = m_values.constFind(key);
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        m_values.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_values;
};

struct ThemeWindow {
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

QString shotPath(const QString &base, const QString &suffix) {
    if (suffix.isEmpty()) return base;
    const QFileInfo info(base);
    const QString ext = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    return info.path() + '/' + info.completeBaseName() + '-' + suffix + '.' + ext;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("veltrincrm-gallery"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("Show only this theme (light or dark)."),
                                   QStringLiteral("theme"));
    QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("Save the window(s) and quit."),
                                  QStringLiteral("file"));
    QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Wait before the screenshot (ms)."),
                                   QStringLiteral("ms"), QStringLiteral("1500"));
    QCommandLineOption openOption(QStringLiteral("open"),
                                  QStringLiteral("Open a popup at start (dialog, sheet, fullsheet, menu or focus)."),
                                  QStringLiteral("popup"));
    parser.addOptions({themeOption, shotOption, delayOption, openOption});
    parser.process(app);

    QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
    if (parser.isSet(themeOption)) {
        const QString only = parser.value(themeOption);
        if (!themes.contains(only)) parser.showHelp(2);
        themes = {only};
    }

    std::vector<ThemeWindow> windows;
    int x = 0;
    for (const QString &name : themes) {
        ThemeWindow w;
        w.container = std::make_unique<ProviderContainer>(
            std::vector<ProviderContainer::Override>{ProviderContainer::overrideWith(
                secureStoreProvider, std::shared_ptr<SecureStore>(std::make_shared<GalleryStore>()))});
        // Each engine shows the theme of its own container.
        w.engine = std::make_unique<QQmlApplicationEngine>();
        installThemeQml(*w.container, *w.engine);
        ThemeQml &theme = w.container->read(themeQmlProvider);
        theme.setDarkForPreview(name == QLatin1String("dark"));
        theme.finishTransition();

        w.engine->setInitialProperties({{QStringLiteral("x"), x},
                                        {QStringLiteral("y"), 0},
                                        {QStringLiteral("openOnStart"), parser.value(openOption)}});
        w.engine->load(QUrl(QStringLiteral("qrc:/Veltrin/Gallery/Gallery.qml")));
        if (w.engine->rootObjects().isEmpty()) return 1;
        w.window = qobject_cast<QQuickWindow *>(w.engine->rootObjects().constFirst());
        if (!w.window) return 1;
        x += w.window->width();
        windows.push_back(std::move(w));
    }

    if (parser.isSet(shotOption)) {
        const QString base = parser.value(shotOption);
        const bool both = windows.size() > 1;
        // base and both end with this block, long before the timer fires.
        QTimer::singleShot(parser.value(delayOption).toInt(), &app, [&windows, &themes, base, both] {
            int failures = 0;
            for (size_t i = 0; i < windows.size(); ++i) {
                const QString path = shotPath(base, both ? themes.at(int(i)) : QString());
                if (!windows[i].window->grabWindow().save(path)) ++failures;
            }
            QCoreApplication::exit(failures == 0 ? 0 : 1);
        });
    }

    const int rc = app.exec();
    // Engines first: their singletons point into the containers.
    for (auto &w : windows) w.engine.reset();
    return rc;
}
