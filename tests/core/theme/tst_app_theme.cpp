// AppPalette::lerp and the decisions of the two themes that a test can read.
#include "core/theme/app_theme.h"
#include "core/theme/theme_fonts.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFontDatabase>
#include <QResource>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {
// Pads to eight digits so that a low alpha keeps its place: 0x00FFFFFF gives "00FFFFFF", not
// "FFFFFF". Comparing text instead of numbers makes a failed check show readable colours.
QString hex(QRgb argb) { return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

// Compares all ten colours, naming the first that differs.
void comparePalettes(const AppPalette &actual, const AppPalette &expected) {
    // values() and fieldNames run in the same order, which is how index i finds the name. A failed
    // check returns from this helper only; the calling test goes on, though it is marked as
    // failed.
    const auto a = actual.values();
    const auto e = expected.values();
    for (size_t i = 0; i < a.size(); ++i)
        QVERIFY2(a[i] == e[i], qPrintable(QStringLiteral("%1: %2, expected %3")
                                              .arg(QLatin1String(AppPalette::fieldNames[i]), hex(a[i]), hex(e[i]))));
}
} // namespace

// Goes from the bottom up: palette constants and their interpolation, then the roles, components
// and text styles a theme derives from its palette, then the fonts, and last the interpolation and
// cost of whole themes. Expected colours are written as AARRGGBB text.
class AppThemeTest : public QObject {
    Q_OBJECT

private slots:
    void paletteConstants() {
        QCOMPARE(hex(AppPalette::light.primary), QStringLiteral("FF4F5BD5"));
        QCOMPARE(hex(AppPalette::dark.primary), QStringLiteral("FF8F98FF"));
        QCOMPARE(hex(AppPalette::light.heroStart), QStringLiteral("FF0E1424"));
        QCOMPARE(hex(AppPalette::dark.danger), QStringLiteral("FFFF6B70"));
        QCOMPARE(hex(AppPalette::dark.background), QStringLiteral("FF0B1020"));
        QCOMPARE(hex(AppPalette::light.textMuted), QStringLiteral("FF5B6478"));
        // fromValues() must read the colours in the order values() gives them; a swap on one side
        // alone would show here.
        QCOMPARE(AppPalette::fromValues(AppPalette::dark.values()), AppPalette::dark);
    }

    // Inside 0..1 only the two ends are tried, where the result must equal one palette exactly.
    // The rows outside that range take the other branch of the test and do not use expectDark.
    void lerpEnds_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("expectDark");
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("1") << 1.0 << true;
        // Outside 0..1 the channels clamp rather than wrap.
        QTest::newRow("below 0") << -3.0 << false;
        QTest::newRow("above 1") << 4.0 << true;
    }

    void lerpEnds() {
        QFETCH(double, t);
        QFETCH(bool, expectDark);
        const AppPalette mixed = AppPalette::light.lerp(&AppPalette::dark, t);
        if (t >= 0 && t <= 1) {
            comparePalettes(mixed, expectDark ? AppPalette::dark : AppPalette::light);
        } else {
            // Clamped per channel: every channel stays within 0..255 and moves
            // beyond the end it overshoots only as far as the range allows.
            const auto m = mixed.values();
            const auto a = AppPalette::light.values();
            const auto b = AppPalette::dark.values();
            for (size_t i = 0; i < m.size(); ++i) {
                // Takes the channel reader as a plain function, so one calculation serves all four
                // channels. A QCOMPARE that fails in here leaves the lambda, not the test, so the
                // remaining channels are still checked.
                const auto check = [&](int (*ch)(QRgb)) {
                    const int from = ch(a[i]), to = ch(b[i]), got = ch(m[i]);
                    // The red of primary goes from 79 to 143. At t = 4 this gives 79 + 64 * 4 =
                    // 335, clamped to 255; at t = -3 it gives -113, clamped to 0. Without the
                    // clamp such a value would spill into the neighbouring channel or wrap.
                    const double raw = from + (to - from) * t;
                    QCOMPARE(got, int(std::clamp(std::round(raw), 0.0, 255.0)));
                };
                check(qRed);
                check(qGreen);
                check(qBlue);
                check(qAlpha);
            }
        }
    }

    // Background red is (247 + 11) / 2 = 129, green 132 and blue 142. Primary covers the rounding:
    // its green lies between 91 and 152, so the middle is 121.5 and must become 122, or 7A.
    void lerpMiddle() {
        const AppPalette mid = AppPalette::light.lerp(&AppPalette::dark, 0.5);
        // background FFF7F8FC -> FF0B1020: each channel halfway, on the stored values.
        QCOMPARE(qRed(mid.background), (0xF7 + 0x0B + 1) / 2);
        QCOMPARE(qGreen(mid.background), (0xF8 + 0x10) / 2);
        QCOMPARE(qBlue(mid.background), (0xFC + 0x20) / 2);
        QCOMPARE(qAlpha(mid.background), 0xFF);
        // primary FF4F5BD5 -> FF8F98FF
        QCOMPARE(hex(mid.primary), QStringLiteral("FF6F7AEA"));
        // A quarter of the way is not the midpoint.
        const AppPalette quarter = AppPalette::light.lerp(&AppPalette::dark, 0.25);
        // 17 + 227 * 0.25 = 73.75, which rounds to 74; cutting off the fraction would give 73.
        QCOMPARE(qRed(quarter.textPrimary), int(std::round(0x11 + (0xF4 - 0x11) * 0.25)));
    }

    // Alpha goes from 0 to 255, so its middle of 127.5 rounds to 128. Red is 255 at both ends and
    // must stay there: the channels are mixed independently, and a transparent colour is not
    // darkened by its alpha.
    void lerpAlphaChannel() {
        AppPalette clear = AppPalette::light;
        clear.surface = 0x00FFFFFF;
        const AppPalette mid = clear.lerp(&AppPalette::light, 0.5);
        QCOMPARE(qAlpha(mid.surface), 128);
        QCOMPARE(qRed(mid.surface), 255);
    }

    // Both palettes hold the same accent, so mixing must return it at any t, in either direction,
    // without a rounding drift.
    void accentStaysConstant_data() {
        QTest::addColumn<double>("t");
        for (double t : {0.0, 0.1, 0.33, 0.5, 0.77, 1.0}) QTest::newRow(qPrintable(QString::number(t))) << t;
    }

    void accentStaysConstant() {
        QFETCH(double, t);
        QCOMPARE(hex(AppPalette::light.lerp(&AppPalette::dark, t).accent), QStringLiteral("FFF2A93B"));
        QCOMPARE(hex(AppPalette::dark.lerp(&AppPalette::light, t).accent), QStringLiteral("FFF2A93B"));
    }

    // The other side may be missing or hold something that is no palette. Even at t = 1, where a
    // real palette would replace the colours completely, the receiver must come back unchanged.
    void lerpWithoutPalette_data() {
        QTest::addColumn<QVariant>("other");
        QTest::addColumn<double>("t");
        QTest::newRow("absent, 0") << QVariant() << 0.0;
        QTest::newRow("absent, 0.5") << QVariant() << 0.5;
        QTest::newRow("absent, 1") << QVariant() << 1.0;
        QTest::newRow("colour, 1") << QVariant(QColor(Qt::black)) << 1.0;
        QTest::newRow("number, 0.5") << QVariant(42) << 0.5;
        QTest::newRow("text, 1") << QVariant(QStringLiteral("dark")) << 1.0;
    }

    void lerpWithoutPalette() {
        QFETCH(QVariant, other);
        QFETCH(double, t);
        comparePalettes(AppPalette::light.lerp(other, t), AppPalette::light);
        // The same rule for a null pointer, checked from the dark side so that a fixed fallback to
        // the light palette would not pass.
        comparePalettes(AppPalette::dark.lerp(nullptr, t), AppPalette::dark);
    }

    // The counterpart of lerpWithoutPalette: a variant that does hold a palette must be unpacked
    // and used.
    void lerpWithPaletteInVariant() {
        comparePalettes(AppPalette::light.lerp(QVariant::fromValue(AppPalette::dark), 1.0), AppPalette::dark);
    }

    // The four roles the themes take from the palette.
    void replacedRoles_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void replacedRoles() {
        QFETCH(bool, dark);
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const AppPalette &p = dark ? AppPalette::dark : AppPalette::light;
        QCOMPARE(theme.isDark(), dark);
        QCOMPARE(theme.palette, p);
        // Compares addresses, not colours: appColors() returns a reference to the theme's own
        // palette, so the result is valid only as long as that theme lives.
        QCOMPARE(&appColors(theme), &theme.palette);
        QCOMPARE(hex(theme.colorScheme.primary), hex(p.primary));
        // The scheme's surface is the palette's background, not the palette's field called
        // surface. That one colours cards, dialogs and sheets, as pageVersusRaisedSurfaces and
        // themeLerpEnds show.
        QCOMPARE(hex(theme.colorScheme.surface), hex(p.background));
        QCOMPARE(hex(theme.colorScheme.error), hex(p.danger));
        QCOMPARE(hex(theme.colorScheme.onSurface), hex(p.textPrimary));
    }

    // The disabled colours keep the RGB of textPrimary and change only the alpha: 0.12 * 255 =
    // 30.6 rounds to 31, or 1F, and 0.38 * 255 = 96.9 rounds to 97, or 61.
    void filledButtonColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("disabledBackground");
        QTest::addColumn<QString>("disabledLabel");
        // Disabled: on-surface (textPrimary) at 12 % and 38 %.
        QTest::newRow("light") << false << "FF4F5BD5"
                               << "FFFFFFFF"
                               << "1F111726"
                               << "61111726";
        QTest::newRow("dark") << true << "FF8F98FF"
                              << "FF0E1424"
                              << "1FF4F6FB"
                              << "61F4F6FB";
    }

    void filledButtonColours() {
        QFETCH(bool, dark);
        QFETCH(QString, background);
        QFETCH(QString, label);
        QFETCH(QString, disabledBackground);
        QFETCH(QString, disabledLabel);
        // The theme is a temporary here, so its components are copied into c before it goes away.
        const ComponentTheme c = (dark ? AppTheme::dark() : AppTheme::light()).components;
        QCOMPARE(hex(c.filledButtonBackground), background);
        QCOMPARE(hex(c.filledButtonForeground), label);
        QCOMPARE(hex(c.filledButtonDisabledBackground), disabledBackground);
        QCOMPARE(hex(c.filledButtonDisabledForeground), disabledLabel);
        QCOMPARE(c.filledButtonRadius, 12.0);
        QCOMPARE(c.filledButtonLabel.family, QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(c.filledButtonLabel.size, 16);
        QCOMPARE(c.filledButtonLabel.weight, 600);
        // The label style carries a colour of its own, which has to agree with the button's
        // foreground.
        QCOMPARE(hex(c.filledButtonLabel.color), label);
        // A text button has no fill, and its label takes the colour that fills the other button.
        QCOMPARE(hex(c.textButtonForeground), background);
    }

    // The two flags act separately: focus sets the width, 1.6 instead of 1.0, and error sets the
    // colour. With both on, the error colour wins over the focus colour while the wider line
    // stays.
    void inputOutlinePerState_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("width");
        QTest::newRow("light rest") << false << false << false << "FFE3E7F0" << 1.0;
        QTest::newRow("light focused") << false << true << false << "FF4F5BD5" << 1.6;
        QTest::newRow("light error") << false << false << true << "FFE5484D" << 1.0;
        QTest::newRow("light focused error") << false << true << true << "FFE5484D" << 1.6;
        QTest::newRow("dark rest") << true << false << false << "FF29324A" << 1.0;
        QTest::newRow("dark focused") << true << true << false << "FF8F98FF" << 1.6;
        QTest::newRow("dark error") << true << false << true << "FFFF6B70" << 1.0;
        QTest::newRow("dark focused error") << true << true << true << "FFFF6B70" << 1.6;
    }

    void inputOutlinePerState() {
        QFETCH(bool, dark);
        QFETCH(bool, focused);
        QFETCH(bool, error);
        QFETCH(QString, colour);
        QFETCH(double, width);
        const ComponentTheme c = (dark ? AppTheme::dark() : AppTheme::light()).components;
        const ComponentTheme::Outline outline = c.inputOutline(focused, error);
        QCOMPARE(hex(outline.color), colour);
        QCOMPARE(outline.width, width);
        // Radius, padding and fill do not depend on the state, so each row checks them again with
        // the same expectation per theme.
        QCOMPARE(c.inputRadius, 12.0);
        QCOMPARE(c.inputPadding, 16.0);
        QCOMPARE(hex(c.inputFill), dark ? QStringLiteral("FF0F1628") : QStringLiteral("FFFFFFFF"));
    }

    // Two levels of background: page and app bar share one colour, so the bar does not stand out
    // from the page, while cards, dialogs and sheets share the raised one.
    void pageVersusRaisedSurfaces_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("raised");
        QTest::newRow("light") << false << "FFF7F8FC"
                               << "FFFFFFFF";
        QTest::newRow("dark") << true << "FF0B1020"
                              << "FF141B2E";
    }

    void pageVersusRaisedSurfaces() {
        QFETCH(bool, dark);
        QFETCH(QString, page);
        QFETCH(QString, raised);
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const ComponentTheme &c = theme.components;
        QCOMPARE(hex(c.pageBackground), page);
        QCOMPARE(hex(c.appBarBackground), page);
        QCOMPARE(hex(theme.colorScheme.surface), page);
        QCOMPARE(hex(c.cardColor), raised);
        QCOMPARE(hex(c.dialogBackground), raised);
        QCOMPARE(hex(c.sheetBackground), raised);
        // These three are compared with the theme's own palette instead of fixed text, so they
        // follow a changed palette constant without an edit here.
        const AppPalette &p = theme.palette;
        QCOMPARE(hex(c.appBarForeground), hex(p.textPrimary));
        QCOMPARE(hex(c.dividerColor), hex(p.border));
        QCOMPARE(hex(c.iconColor), hex(p.textMuted));
    }

    // Sora serves three roles, displaySmall, headlineSmall and titleLarge; the rest use Plus
    // Jakarta Sans. The role names give no strict order of size: displaySmall is 30, below
    // headlineLarge at 32.
    void typeScale_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<double>("letterSpacing");
        const QString jakarta = QStringLiteral("Plus Jakarta Sans");
        const QString sora = QStringLiteral("Sora");
        QTest::newRow("displayLarge") << "displayLarge" << jakarta << 57 << 400 << 64.0 << -0.25;
        QTest::newRow("displayMedium") << "displayMedium" << jakarta << 45 << 400 << 52.0 << 0.0;
        QTest::newRow("displaySmall") << "displaySmall" << sora << 30 << 700 << 44.0 << 0.0;
        QTest::newRow("headlineLarge") << "headlineLarge" << jakarta << 32 << 400 << 40.0 << 0.0;
        QTest::newRow("headlineMedium") << "headlineMedium" << jakarta << 28 << 400 << 36.0 << 0.0;
        QTest::newRow("headlineSmall") << "headlineSmall" << sora << 24 << 700 << 32.0 << 0.0;
        QTest::newRow("titleLarge") << "titleLarge" << sora << 20 << 600 << 28.0 << 0.0;
        QTest::newRow("titleMedium") << "titleMedium" << jakarta << 16 << 500 << 24.0 << 0.15;
        QTest::newRow("titleSmall") << "titleSmall" << jakarta << 14 << 500 << 20.0 << 0.1;
        QTest::newRow("bodyLarge") << "bodyLarge" << jakarta << 16 << 400 << 24.0 << 0.5;
        QTest::newRow("bodyMedium") << "bodyMedium" << jakarta << 14 << 400 << 20.0 << 0.25;
        QTest::newRow("bodySmall") << "bodySmall" << jakarta << 12 << 400 << 16.0 << 0.4;
        QTest::newRow("labelLarge") << "labelLarge" << jakarta << 14 << 500 << 20.0 << 0.1;
        QTest::newRow("labelMedium") << "labelMedium" << jakarta << 12 << 500 << 16.0 << 0.5;
        QTest::newRow("labelSmall") << "labelSmall" << jakarta << 11 << 500 << 16.0 << 0.5;
    }

    void typeScale() {
        QFETCH(QString, role);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(double, lineHeight);
        QFETCH(double, letterSpacing);
        for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
            // roles() gives pointers to the styles in the same order as roleNames, so the position
            // of a name is also the index of its style. The two lists must be changed together.
            const auto roles = theme.textTheme.roles();
            const auto it = std::find_if(TextTheme::roleNames.begin(), TextTheme::roleNames.end(),
                                         [&](const char *n) { return role == QLatin1String(n); });
            // A role name missing from the list would leave the iterator at the end, and the index
            // below would point one past the last style.
            QVERIFY(it != TextTheme::roleNames.end());
            const TypeStyle &s = *roles[size_t(it - TextTheme::roleNames.begin())];
            QCOMPARE(s.family, family);
            QCOMPARE(s.size, size);
            QCOMPARE(s.weight, weight);
            QCOMPARE(s.lineHeight, lineHeight);
            QCOMPARE(s.letterSpacing, letterSpacing);
            // The styles of each theme carry that theme's own text colour, the one value here that
            // differs between light and dark.
            QCOMPARE(hex(s.color), hex(theme.palette.textPrimary));
        }
    }

    // The build embeds the fonts: all four families load, and a role's font
    // resolves to its own family at its weight.
    void fontsLoad() {
        // Has to run before the fonts below are built, as a style whose family is not loaded falls
        // back to the default font. The returned list names the families that could not be loaded.
        const QStringList missing = loadThemeFonts();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        for (const char *f : {"Plus Jakarta Sans", "Sora", "Material Icons", "Material Icons Outlined"})
            QVERIFY2(QFontDatabase::hasFamily(QString::fromLatin1(f)), f);
        const AppTheme theme = AppTheme::light();
        const QFont title = theme.textTheme.titleLarge.font();
        // QFontInfo reports the font that was really matched, while QFont::family() would only
        // repeat the request and pass even without the font.
        QCOMPARE(QFontInfo(title).family(), QStringLiteral("Sora"));
        QCOMPARE(title.pixelSize(), 20);
        QCOMPARE(title.weight(), QFont::DemiBold);
        QCOMPARE(QFontInfo(theme.textTheme.bodyLarge.font()).family(), QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(theme.textTheme.bodyMedium.font().letterSpacing(), 0.25);
        // The themes use this family at weights 400, 500 and 600, so at least three styles must be
        // there.
        QVERIFY(QFontDatabase::styles(QStringLiteral("Plus Jakarta Sans")).size() >= 3);
    }

    // The fonts are stored uncompressed, so the font database reads them in place
    // from the binary; a compressed one would be copied into memory per face.
    void embeddedFontsAreStoredUncompressed() {
        const QDir fonts(QString::fromLatin1(kThemeFontResourceDir));
        const QStringList files = fonts.entryList(QDir::Files);
        // With a wrong directory the list would be empty, and the loop below would pass without
        // checking a single font.
        QVERIFY(!files.isEmpty());
        for (const QString &file : files) {
            const QResource resource(fonts.filePath(file));
            QVERIFY2(resource.isValid(), qPrintable(file));
            QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        }
    }

    // One log line per family that did not load, and nothing for those that did.
    void missingFamilyIsLoggedOnce() {
        // The directory gets a single Sora file, so of the two families asked for, one can be
        // found and the other cannot.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(":/veltrin/fonts/Sora_700Bold.ttf"),
                            dir.filePath(QStringLiteral("Sora_700Bold.ttf"))));
        // Together with the next call this means exactly one warning. ignoreMessage() absorbs one
        // matching message and fails the test if it never comes; a second one, or any other
        // warning, is caught here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTest::ignoreMessage(QtWarningMsg,
                             "Font family \"Imaginary Sans\" could not be loaded; using the default font");
        const QStringList missing =
            loadFontFamilies(dir.path(), {QStringLiteral("Sora"), QStringLiteral("Imaginary Sans")});
        QCOMPARE(missing, QStringList{QStringLiteral("Imaginary Sans")});
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Sora")));
    }

    // Only the family is replaced. The size of the style, 16 for bodyLarge, must survive the
    // fallback, or the layout would change with a missing font.
    void unknownFamilyFallsBackToDefaultFont() {
        TypeStyle style = AppTheme::light().textTheme.bodyLarge;
        style.family = QStringLiteral("No Such Family 42");
        const QFont font = style.font();
        QCOMPARE(font.family(), QGuiApplication::font().family());
        QCOMPARE(font.pixelSize(), 16);
    }

    // The themes interpolate end to end: at 0 the first, at 1 the second.
    void themeLerpEnds() {
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        // Compares whole themes, so a field that lerp() forgot to carry over would show at one of
        // the two ends.
        QCOMPARE(light.lerp(dark, 0.0), light);
        QCOMPARE(light.lerp(dark, 1.0), dark);
        const AppTheme mid = light.lerp(dark, 0.5);
        QCOMPARE(mid.palette, AppPalette::light.lerp(&AppPalette::dark, 0.5));
        // Halfway, the components must still match the mixed palette, so that a card does not
        // drift from the surface colour during a theme change.
        QCOMPARE(hex(mid.components.cardColor), hex(mid.palette.surface));
        // Secondary is not among the four roles taken from the palette, so it has to be mixed from
        // the two schemes themselves.
        QCOMPARE(hex(mid.colorScheme.secondary),
                 hex(lerpArgb(light.colorScheme.secondary, dark.colorScheme.secondary, 0.5)));
    }

    // Both themes are built at start; they must cost well under a millisecond.
    void buildingBothThemesIsCheap() {
#ifdef VELTRIN_SANITIZED_BUILD
        // QSKIP leaves the test at once, so nothing below is measured in such a build.
        QSKIP("a time limit says nothing about a build under the sanitizers");
#endif
        QElapsedTimer timer;
        timer.start();
        // Averaging over many rounds evens out single delays. A total of 20 ms, for example, is
        // 20,000 us over 200 rounds, or 100 us per pair, against a limit of 1000.
        const int rounds = 200;
        for (int i = 0; i < rounds; ++i) {
            const AppTheme light = AppTheme::light();
            const AppTheme dark = AppTheme::dark();
            QVERIFY(light.palette != dark.palette);
        }
        const double perPairUs = timer.nsecsElapsed() / 1000.0 / rounds;
        qInfo("building light + dark: %.1f us", perPairUs);
        QVERIFY2(perPairUs < 1000.0, qPrintable(QString::number(perPairUs)));
    }
};

// Unlike a guiless main, this creates a GUI application object, which QFontDatabase and
// QGuiApplication::font() need.
QTEST_MAIN(AppThemeTest)
#include "tst_app_theme.moc"
