// The QML bridge: which theme shows for which mode and system appearance, the
// 200 ms linear cross-fade driven by lerp, and the singleton as QML sees it.
#include "async_test.h"
#include "core/storage/storage_providers.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_plugin.h"
#include "core/theme/theme_qml.h"
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// Stands in for the system's appearance: the using declaration makes setDark public here, so a
// test can switch the system between light and dark by hand.
class FakeAppearance : public SystemAppearance {
public:
    using SystemAppearance::setDark;
};

// Pads to eight digits so that a low alpha keeps its place: 0x00FFFFFF gives "00FFFFFF", where
// plain hex would give "ffffff". Comparing text also makes a failed check readable as a colour.
QString hex(QRgb argb) { return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

// Looks the colour up by name, the way QML does. A name the group lacks gives an invalid QColor
// and not an error, so a misspelt key shows up only as a failed comparison.
QRgb mapColor(QObject *group, const char *key) { return group->property(key).value<QColor>().rgba(); }

// Reads take a while, as the keychain's do.
class SlowReadStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // The sleep suspends the read, so whoever asked for the mode gets control back first and
        // has to show something before the stored word is known.
        co_await QCoro::sleepFor(60ms);
        co_return co_await MemorySecureStore::read(key);
    }
};

// Exposes apply() to measure the cost of one frame.
class FrameProbe : public ThemeData {
public:
    using ThemeData::apply;
    using ThemeData::ThemeData;
};

} // namespace

// The three members form a fixture that start() rebuilds and cleanup() takes down. Tests that need
// a slow store build the container themselves, and those that need two containers or none leave
// the fixture alone.
class ThemeQmlTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> store;
    // Kept beside the container so that a test can flip the system appearance after the bridge has
    // been built on it.
    std::shared_ptr<FakeAppearance> appearance;
    std::unique_ptr<ProviderContainer> container;

    // Asks the container each time instead of keeping a pointer, so after a restart it gives the
    // new bridge. It needs a container, and the reference it returns must not be used after
    // cleanup().
    ThemeQml &bridge() { return container->read(themeQmlProvider); }

    // Prepares stored word and system appearance first and only then builds the container, so the
    // bridge starts from them. An empty word leaves the key out. It returns once the stored mode
    // has been read, so tests begin from a settled theme.
    void start(const QString &stored, bool systemDark = false) {
        store = std::make_shared<MemorySecureStore>();
        if (!stored.isEmpty()) store->values.insert(QStringLiteral("theme_mode"), stored);
        appearance = std::make_shared<FakeAppearance>();
        appearance->setDark(systemDark);
        // The vector type is spelled out because make_unique cannot deduce a type from a bare
        // braced list.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
            ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, store),
            ProviderContainer::overrideWith<SystemAppearance>(systemAppearanceProvider, appearance)});
        QVERIFY(waitUntil([&] { return bridge().isReady(); }));
    }

    // Compares the theme object as a whole, then one colour from each of the three groups that QML
    // reads. The samples show that the values were also pushed to the groups, which equality of
    // the theme alone would not prove. During a fade the comparison fails, so callers wait or
    // finish the transition first.
    void verifyShows(const AppTheme &expected) {
        QCOMPARE(bridge().theme(), expected);
        QCOMPARE(hex(mapColor(bridge().palette(), "background")), hex(expected.palette.background));
        QCOMPARE(hex(mapColor(bridge().colors(), "secondaryContainer")), hex(expected.colorScheme.secondaryContainer));
        QCOMPARE(hex(mapColor(bridge().components(), "filledButtonForeground")),
                 hex(expected.components.filledButtonForeground));
    }

private slots:
    // QtTest calls this after each test function and each data row, so no bridge or running fade
    // carries over into the next one.
    void cleanup() { container.reset(); }

    void showsThemeOfMode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("mode");
        QTest::newRow("nothing stored, light system") << "" << false << false << "system";
        QTest::newRow("nothing stored, dark system") << "" << true << true << "system";
        QTest::newRow("light on a dark system") << "light" << true << false << "light";
        QTest::newRow("dark on a light system") << "dark" << false << true << "dark";
        // The system is light in this row, so taking "Dark" for the dark theme would be visible in
        // both the colours and the mode.
        QTest::newRow("Dark is system") << "Dark" << false << false << "system";
    }

    // The stored mode shows as soon as it is read, without a fade.
    void showsThemeOfMode() {
        QFETCH(QString, stored);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        QFETCH(QString, mode);
        start(stored, systemDark);
        QCOMPARE(bridge().mode(), mode);
        QCOMPARE(bridge().isDark(), dark);
        // Checked right after start, this shows that the first mode was put in place directly and
        // is not at the end of a fade.
        QVERIFY(!bridge().isAnimating());
        verifyShows(dark ? AppTheme::dark() : AppTheme::light());
    }

    // The keychain answers after the theme was asked for: the stored mode then
    // shows at once, without fading in from the light theme (the window's
    // first frames were light, then grey). Later changes fade.
    void storedModeArrivingShowsWithoutFade() {
        auto slow = std::make_shared<SlowReadStore>();
        slow->values.insert(QStringLiteral("theme_mode"), QStringLiteral("dark"));
        container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
            ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, slow),
            ProviderContainer::overrideWith<SystemAppearance>(systemAppearanceProvider,
                                                              std::make_shared<FakeAppearance>())});
        // Nothing has turned the event loop yet, so the 60 ms read cannot have finished. The
        // bridge must answer as for System, and with a light appearance that is the light theme.
        QVERIFY(!bridge().isReady());
        QCOMPARE(bridge().mode(), QStringLiteral("system"));
        verifyShows(AppTheme::light());
        // Attached before the wait, so it counts each theme change from the first answer on. A
        // fade would emit several.
        QSignalSpy frames(&bridge(), &ThemeData::themeChanged);
        QVERIFY(waitUntil([&] { return bridge().isReady(); }));
        QVERIFY(bridge().isDark());
        QVERIFY(!bridge().isAnimating());
        QCOMPARE(frames.count(), 1); // one jump, no in-between frames
        verifyShows(AppTheme::dark());
        // Later changes fade.
        bridge().setMode(QStringLiteral("light"));
        QVERIFY(bridge().isAnimating());
    }

    // Covers both sides of the rule: in system mode a change of appearance starts a fade, in a
    // fixed mode it does nothing.
    void systemModeFollowsAppearance() {
        start(QString());
        QSignalSpy darkChanges(&bridge(), &ThemeData::darkChanged);
        appearance->setDark(true);
        QVERIFY(bridge().isDark());
        QVERIFY(bridge().isSystemDark());
        QVERIFY(bridge().isAnimating());
        QVERIFY(waitUntil([&] { return !bridge().isAnimating(); }, 2s));
        verifyShows(AppTheme::dark());
        // A fixed mode ignores the system.
        QVERIFY(bridge().setMode(QStringLiteral("light")));
        // Ends the fade that the switch to light began. Otherwise the later check that nothing is
        // animating could not tell that fade from one caused by the system.
        bridge().finishTransition();
        // The appearance is dark at this point, so going to light and back to dark makes two real
        // changes, each of which the fixed mode has to ignore.
        appearance->setDark(false);
        appearance->setDark(true);
        QVERIFY(!bridge().isDark());
        QVERIFY(!bridge().isAnimating());
        // One change came from the system turning dark and one from choosing light. The two
        // switches under the fixed mode add none.
        QCOMPARE(darkChanges.count(), 2);
    }

    // 200 ms, linear, every frame the lerp of the two themes at the progress.
    void crossFade() {
        start(QStringLiteral("light"));
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        QList<double> progress;
        // Collected with &=, so a single frame that differs leaves it false for good, and the
        // result can be checked once after the fade.
        bool everyFrameIsTheLerp = true;
        connect(&bridge(), &ThemeData::themeChanged, this, [&] {
            progress << bridge().progress();
            everyFrameIsTheLerp &= bridge().theme() == light.lerp(dark, bridge().progress());
        });
        // Started before setMode, so the measured time covers the whole fade.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(bridge().setMode(QStringLiteral("dark")));
        QVERIFY(bridge().isDark()); // the target flips at once
        QVERIFY(bridge().isAnimating());
        QVERIFY(waitUntil([&] { return !bridge().isAnimating(); }, 2s));
        const qint64 took = timer.elapsed();
        // The limit is 10 ms under the nominal 200 ms to allow for timer granularity. There is no
        // tight upper limit, as a busy machine may be late; the wait above caps it at 2 s.
        QVERIFY2(took >= 190, qPrintable(QString::number(took)));
        QVERIFY(everyFrameIsTheLerp);
        // Together these checks rule out a jump posing as a fade: several frames, progress that
        // does not go back, and at least one frame well inside the range, between 0.2 and 0.8.
        QVERIFY2(progress.size() >= 4, qPrintable(QString::number(progress.size())));
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(std::any_of(progress.begin(), progress.end(), [](double p) { return p > 0.2 && p < 0.8; }));
        QCOMPARE(progress.last(), 1.0);
        verifyShows(dark);
        // And the choice was stored.
        QVERIFY(waitUntil([&] { return store->values.value(QStringLiteral("theme_mode")) == QLatin1String("dark"); }));
    }

    // Turning back in the middle starts from what is shown, not from the far end.
    void reversalMidFadeIsContinuous() {
        start(QStringLiteral("light"));
        bridge().setMode(QStringLiteral("dark"));
        QVERIFY(waitUntil([&] { return bridge().progress() > 0.3; }, 2s));
        const AppTheme shown = bridge().theme();
        // Makes sure that the fade was really caught between the ends; at either end the
        // comparison after the turn would prove little.
        QVERIFY(shown != AppTheme::light() && shown != AppTheme::dark());
        bridge().setMode(QStringLiteral("light"));
        // No event loop runs between setMode and this check, so what is compared is the starting
        // point of the new fade. The target, read on the next line, has already flipped to light.
        QCOMPARE(bridge().theme(), shown);
        QVERIFY(!bridge().isDark());
        QVERIFY(waitUntil([&] { return !bridge().isAnimating(); }, 2s));
        verifyShows(AppTheme::light());
    }

    // The jump takes effect inside the call: progress and colours are at their end values with no
    // wait in between. Other tests rely on this to skip the 200 ms.
    void finishTransitionJumpsToTheEnd() {
        start(QStringLiteral("light"));
        bridge().setMode(QStringLiteral("dark"));
        bridge().finishTransition();
        QVERIFY(!bridge().isAnimating());
        QCOMPARE(bridge().progress(), 1.0);
        verifyShows(AppTheme::dark());
    }

    // A refused word makes setMode return false and leaves the mode as it was. The match is exact,
    // so "Light" with a capital is refused just like an empty word.
    void unknownWordIsRefused() {
        start(QStringLiteral("dark"));
        QVERIFY(!bridge().setMode(QStringLiteral("Light")));
        QVERIFY(!bridge().setMode(QString()));
        QCOMPARE(bridge().mode(), QStringLiteral("dark"));
        // Storing happens asynchronously, so a write started by mistake gets a moment to land
        // before the store is compared.
        QTest::qWait(20);
        QCOMPARE(store->values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    }

    // A preview overrides what is shown but not the mode: the theme turns dark while mode() still
    // says light. Removing the preview brings back whatever the mode then asks for.
    void previewShowsWithoutStoring() {
        start(QStringLiteral("light"));
        bridge().setDarkForPreview(true);
        QVERIFY(bridge().isDark());
        QVERIFY(bridge().isPreviewing());
        bridge().finishTransition();
        verifyShows(AppTheme::dark());
        QCOMPARE(bridge().mode(), QStringLiteral("light"));
        // While previewing, mode changes wait behind the preview.
        bridge().setMode(QStringLiteral("system"));
        QVERIFY(bridge().isDark());
        bridge().clearPreview();
        QVERIFY(!bridge().isPreviewing());
        // Light again because of the system mode chosen during the preview, not because the
        // earlier light mode was restored.
        QVERIFY(!bridge().isDark());
        bridge().finishTransition();
        verifyShows(AppTheme::light());
        QVERIFY(
            waitUntil([&] { return store->values.value(QStringLiteral("theme_mode")) == QLatin1String("system"); }));
        // Allows at most one write in the log, the one for "system". The preview itself must not
        // have added another.
        QVERIFY(!store->log.contains(QStringLiteral("write:theme_mode")) ||
                store->log.count(QStringLiteral("write:theme_mode")) == 1);
    }

    void fixedThemesForSideBySide() {
        start(QStringLiteral("light"));
        // The cast is needed for the C++ interface of the fixed themes and relies on the bridge
        // handing out ThemeData objects here.
        auto *lightData = static_cast<ThemeData *>(bridge().lightTheme());
        auto *darkData = static_cast<ThemeData *>(bridge().darkTheme());
        QCOMPARE(lightData->theme(), AppTheme::light());
        QCOMPARE(darkData->theme(), AppTheme::dark());
        QVERIFY(darkData->isDark());
        bridge().setMode(QStringLiteral("dark"));
        bridge().finishTransition();
        // The light side must hold while the bridge itself has gone dark, since a side-by-side
        // view shows both themes whatever the current mode.
        QCOMPARE(lightData->theme(), AppTheme::light());
    }

    // What the controls see: the singleton, its maps and the bindings that
    // follow a theme change.
    void qmlSingleton() {
        start(QStringLiteral("light"));
        QQmlEngine engine;
        // Must come before setData, which compiles the text at once and has to resolve the Theme
        // import on this engine.
        installThemeQml(*container, engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Veltrin.Theme 1.0
            QtObject {
                property color page: Theme.components.pageBackground
                property color card: Theme.components.cardColor
                property color primary: Theme.colors.primary
                property color surfaceHighest: Theme.colors.surfaceContainerHighest
                property color text: Theme.palette.textPrimary
                property color viaAppColors: Theme.appColors.textPrimary
                property color darkCard: Theme.darkTheme.components.cardColor
                property real focusedWidth: Theme.components.inputOutlineFocusedWidth
                property real radius: Theme.components.filledButtonRadius
                property string titleFamily: Theme.fonts.titleLarge.family
                property int titleSize: Theme.fonts.titleLarge.pixelSize
                property int labelWeight: Theme.components.filledButtonLabelFont.weight
                property real bodyLineHeight: Theme.lineHeights.bodyLarge
                property string icons: Theme.fonts.iconFamily
                property string iconsOutlined: Theme.fonts.iconOutlinedFamily
                property bool dark: Theme.dark
                property string mode: Theme.mode
                function goDark() { return Theme.setMode("dark") }
            }
        )",
                          QUrl(QStringLiteral("qrc:/tst_theme_qml.qml")));
        // The caller owns the created object. It is declared after the engine and so is destroyed
        // before it. A null result means that the QML did not compile or load, and the error text
        // is then printed.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Reads the property anew on each call, so the same helper serves for the light values now
        // and the dark values after the fade.
        const auto rgb = [&](const char *p) { return hex(object->property(p).value<QColor>().rgba()); };
        QCOMPARE(rgb("page"), QStringLiteral("FFF7F8FC"));
        QCOMPARE(rgb("card"), QStringLiteral("FFFFFFFF"));
        QCOMPARE(rgb("primary"), QStringLiteral("FF4F5BD5"));
        QCOMPARE(rgb("surfaceHighest"), QStringLiteral("FFE4E1E9"));
        QCOMPARE(rgb("text"), QStringLiteral("FF111726"));
        // Equal to the text colour read through the palette: both paths must lead to the same
        // value.
        QCOMPARE(rgb("viaAppColors"), QStringLiteral("FF111726"));
        QCOMPARE(rgb("darkCard"), QStringLiteral("FF141B2E"));
        QCOMPARE(object->property("focusedWidth").toDouble(), 1.6);
        QCOMPARE(object->property("radius").toDouble(), 12.0);
        QCOMPARE(object->property("titleFamily").toString(), QStringLiteral("Sora"));
        QCOMPARE(object->property("titleSize").toInt(), 20);
        QCOMPARE(object->property("labelWeight").toInt(), 600);
        QCOMPARE(object->property("bodyLineHeight").toDouble(), 24.0);
        QCOMPARE(object->property("icons").toString(), QStringLiteral("Material Icons"));
        QCOMPARE(object->property("iconsOutlined").toString(), QStringLiteral("Material Icons Outlined"));
        QCOMPARE(object->property("dark").toBool(), false);
        QCOMPARE(object->property("mode").toString(), QStringLiteral("light"));

        QVariant ok;
        // A function written in QML returns its result as a QVariant, so the return argument has
        // to have that type even though the value is a bool.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "goDark", Q_RETURN_ARG(QVariant, ok)));
        QVERIFY(ok.toBool());
        // The flag and the mode follow the choice at once, while the colours still move. That is
        // why the colour checks below wait for the end of the fade.
        QCOMPARE(object->property("dark").toBool(), true);
        QCOMPARE(object->property("mode").toString(), QStringLiteral("dark"));
        QVERIFY(waitUntil([&] { return !bridge().isAnimating(); }, 2s));
        QCOMPARE(rgb("page"), QStringLiteral("FF0B1020"));
        QCOMPARE(rgb("card"), QStringLiteral("FF141B2E"));
        QCOMPARE(rgb("primary"), QStringLiteral("FF8F98FF"));
        QCOMPARE(rgb("surfaceHighest"), QStringLiteral("FF34343A"));
        QCOMPARE(rgb("text"), QStringLiteral("FFF4F6FB"));
    }

    // The fixed colours keep their values in the dark theme and through the
    // fade to it: read from QML as the screens read them.
    void fixedColorsHoldInBothThemes_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("argb");
        // The first two digits are the alpha. "B3FFFFFF" is white at 179/255, about 70 percent,
        // and "144F5BD5" is the brand colour at 20/255, about 8 percent. "00FFFFFF" is fully clear
        // but must still keep its white.
        const QList<std::pair<const char *, const char *>> rows = {
            {"brand", "FF4F5BD5"},       {"brandInfoFill", "144F5BD5"}, {"brandBadgeFill", "1F4F5BD5"},
            {"heroStart", "FF0E1424"},   {"heroEnd", "FF1B2440"},       {"accent", "FFF2A93B"},
            {"onHero", "FFFFFFFF"},      {"onHeroMedium", "B3FFFFFF"},  {"onHeroLow", "8AFFFFFF"},
            {"shimmerPeak", "38FFFFFF"}, {"shimmerClear", "00FFFFFF"},  {"onBrand", "FFFFFFFF"},
            {"qrTile", "FFFFFFFF"},      {"danger", "FFE5484D"},        {"muted", "FF5B6478"}};
        for (const auto &[token, argb] : rows)
            QTest::newRow(token) << QString::fromLatin1(token) << QString::fromLatin1(argb);
    }
    // Reads one token three times through a live binding: in the light theme, with the fade under
    // way, and in the dark theme. The value has to be the same each time.
    void fixedColorsHoldInBothThemes() {
        QFETCH(QString, token);
        QFETCH(QString, argb);
        start(QStringLiteral("light"));
        QQmlEngine engine;
        installThemeQml(*container, engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Veltrin.Theme 1.0
            QtObject {
                property string token
                readonly property color value: Theme.fixed[token]
                readonly property int gap: Theme.spacing.lg
                readonly property int badgeSize: Theme.textSizes.xxs
            }
        )",
                          QUrl(QStringLiteral("qrc:/tst_fixed.qml")));
        // Hands over the token during creation, so the binding on Theme.fixed[token] works with
        // the name from the data row.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("token"), token}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        const auto shown = [&] { return hex(object->property("value").value<QColor>().rgba()); };
        QCOMPARE(shown(), argb);
        // The spacing and text size steps are sampled here as well: lg is 16 and xxs is 11.
        QCOMPARE(object->property("gap").toInt(), 16);
        QCOMPARE(object->property("badgeSize").toInt(), 11);
        QVERIFY(bridge().setMode(QStringLiteral("dark")));
        // Confirms that a fade is in progress, so that the next comparison really falls inside it.
        QVERIFY(bridge().isAnimating());
        QCOMPARE(shown(), argb);
        QVERIFY(waitUntil([&] { return !bridge().isAnimating(); }, 2s));
        QCOMPARE(shown(), argb);
    }

    // The sizes the screens are drawn with, read from QML as the screens read
    // them: a wrong step moves every place that uses it.
    void sizeTokens_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<double>("value");
        // The list below holds doubles too, so a whole number such as 2 is converted to 2.0 and
        // matches the column type, which QtTest checks for each value.
        const QList<std::pair<const char *, double>> rows = {{"shape.xxs", 2},
                                                             {"shape.xs", 6},
                                                             {"shape.sm", 8},
                                                             {"shape.smPlus", 10},
                                                             {"shape.md", 12},
                                                             {"shape.lg", 16},
                                                             {"shape.xl", 28},
                                                             {"stroke.hairline", 1},
                                                             {"stroke.ring", 2},
                                                             {"stroke.spinner", 2.4},
                                                             {"sizes.iconXs", 13},
                                                             {"sizes.iconSm", 18},
                                                             {"sizes.icon", 20},
                                                             {"sizes.iconMd", 24},
                                                             {"sizes.iconLg", 48},
                                                             {"sizes.iconXl", 64},
                                                             {"sizes.avatar", 64},
                                                             {"sizes.avatarSm", 30},
                                                             {"sizes.touchTarget", 40},
                                                             {"sizes.touchTargetCompact", 36},
                                                             {"sizes.brandLogo", 36},
                                                             {"sizes.splashLogo", 104},
                                                             {"sizes.qrCode", 180},
                                                             {"sizes.spinnerXs", 22},
                                                             {"sizes.spinnerSm", 26},
                                                             {"sizes.handleWidth", 40},
                                                             {"sizes.handleHeight", 4},
                                                             {"sizes.dialogMaxWidth", 380},
                                                             {"sizes.authMaxWidth", 420},
                                                             {"sizes.contentMaxWidth", 720},
                                                             {"textSizes.xsPlus", 12.5},
                                                             {"spacing.xxxxl", 40}};
        for (const auto &[token, value] : rows) QTest::newRow(token) << QString::fromLatin1(token) << value;
    }
    // Builds a small QML object for each row and reads the number back through its binding, so
    // both the name and the value of a token are tested as QML sees them.
    void sizeTokens() {
        QFETCH(QString, token);
        QFETCH(double, value);
        start(QStringLiteral("light"));
        QQmlEngine engine;
        installThemeQml(*container, engine);
        QQmlComponent component(&engine);
        // The token is pasted into the source because it is a path with two steps: "shape.smPlus"
        // becomes Theme.shape.smPlus, which a single lookup by name would not resolve.
        component.setData("import QtQuick\nimport Veltrin.Theme 1.0\nQtObject { readonly property real value: Theme." +
                              token.toLatin1() + " }",
                          QUrl(QStringLiteral("qrc:/tst_sizes.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("value").toDouble(), value);
    }

    // Two containers, two engines (the gallery's two windows): each engine
    // shows the bridge of the container installed on it.
    void singletonPerEngine() {
        auto makeContainer = [] {
            return std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
                ProviderContainer::overrideWith<SecureStore>(secureStoreProvider,
                                                             std::make_shared<MemorySecureStore>()),
                ProviderContainer::overrideWith<SystemAppearance>(systemAppearanceProvider,
                                                                  std::make_shared<FakeAppearance>())});
        };
        auto first = makeContainer();
        auto second = makeContainer();
        const QByteArray qml =
            "import QtQuick\nimport Veltrin.Theme 1.0\nQtObject { property color card: Theme.components.cardColor }";
        // The component is gone when this returns, but the object it created lives on and belongs
        // to the caller. The engine must outlive that object.
        auto load = [&](QQmlEngine &engine) {
            QQmlComponent component(&engine);
            component.setData(qml, QUrl(QStringLiteral("qrc:/engine.qml")));
            return std::unique_ptr<QObject>(component.create());
        };
        // Puts only the first container into the dark theme, without a fade. The two engines then
        // have different card colours to show, and a mix-up of the bridges becomes visible.
        first->read(themeQmlProvider).setDarkForPreview(true);
        first->read(themeQmlProvider).finishTransition();
        // Declared after the containers, so the engines are destroyed first, while the bridges
        // installed on them still exist.
        QQmlEngine engineA;
        QQmlEngine engineB;
        installThemeQml(*first, engineA);
        installThemeQml(*second, engineB);
        // Loaded in the order opposite to the installs: nothing depends on which came last.
        auto b = load(engineB);
        QVERIFY(b);
        auto a = load(engineA);
        QVERIFY(b);
        // The dark card belongs to the first container's preview and the white one to the second
        // container, which stays in its default light theme.
        QCOMPARE(hex(a->property("card").value<QColor>().rgba()), QStringLiteral("FF141B2E"));
        QCOMPARE(hex(b->property("card").value<QColor>().rgba()), QStringLiteral("FFFFFFFF"));
        a.reset();
        b.reset();
    }

    // One frame of the fade: interpolate both themes and push every value to
    // the maps with a QML object bound to them.
    void frameCost() {
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        // Declared before the engine because a context property is not owned by its context: the
        // probe has to be alive for as long as bindings may read it.
        FrameProbe probe(light);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("T"), &probe);
        QQmlComponent component(&engine);
        QByteArray qml = "import QtQuick\nQtObject {\n";
        // Generates one bound property for each colour role and each palette field, so a frame
        // pays for the full set of bindings. The prefix p_ keeps names apart that occur in both
        // lists, such as background.
        for (const char *role : ColorScheme::roleNames)
            qml += QByteArray("property color ") + role + ": T.colors." + role + "\n";
        for (const char *name : AppPalette::fieldNames)
            qml += QByteArray("property color p_") + name + ": T.palette." + name + "\n";
        qml += "}\n";
        component.setData(qml, QUrl(QStringLiteral("qrc:/frame.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Kept outside the benchmark loop, so it carries on between iterations and still holds the
        // last value afterwards. It climbs in twelfths and returns to 0 once it has reached 1. At
        // 60 frames per second, a 200 ms fade has 12 frames.
        double t = 0;
        // QtTest decides how often the body runs, so the final step is not known in advance. The
        // comparisons below therefore compute the expected colours from t as the loop left it.
        QBENCHMARK {
            t = t >= 1.0 ? 0.0 : t + 1.0 / 12.0;
            probe.apply(light.lerp(dark, t));
        }
        // The bindings saw the last frame.
        QCOMPARE(hex(object->property("background").value<QColor>().rgba()),
                 hex(light.lerp(dark, t).colorScheme.background));
        // Checks a palette field in addition to the colour role above, as the two come from
        // different maps.
        QCOMPARE(hex(object->property("p_surface").value<QColor>().rgba()), hex(light.lerp(dark, t).palette.surface));
    }
};

// Unlike the controller's test, this one needs a GUI application object, since it loads QtQuick
// and works with fonts and colours.
QTEST_MAIN(ThemeQmlTest)
#include "tst_theme_qml.moc"
