// The generated scheme of the seed against the reference tables of the Material
// colour system: every role of both brightnesses, the tonal palettes behind
// them, and the HCT conversions of the seed.
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/theme/hct.h"

#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>

using nlohmann::json;

namespace {

// Compares generated colours with a JSON table that is read and parsed once, on first use, and
// then shared by the data functions and the tests. The data functions turn that table into rows
// whose tags name the brightness and role, or the palette and tone, so a failure points at one
// colour. The tests build the same colour through ColorScheme, AppTheme or the hct functions and
// compare it as hex text, as a raw value or within a small tolerance. Lookups use the first entry
// of "seeds", so the seed literal 0xFF4F5BD5 has to stay the colour that entry describes.
const json &reference() {
    static const json ref = [] {
        QFile file(QStringLiteral(VC_THEME_REFERENCE_JSON));
        if (!file.open(QIODevice::ReadOnly)) qFatal("reference table missing: %s", VC_THEME_REFERENCE_JSON);
        return json::parse(file.readAll().toStdString());
    }();
    return ref;
}

// Uses at() because it throws on a missing key, whereas operator[] on a const json object has
// undefined behaviour there.
const json &seedEntry() { return reference().at("seeds").at(0); }

// Expects bare hex digits such as "FF4F5BD5"; std::stoul throws if the text starts with a '#'.
QRgb parseArgb(const std::string &hex) { return QRgb(std::stoul(hex, nullptr, 16)); }

// Zero-padded to eight digits and upper case because the result is compared as text with the
// table: 0xFF0E1424 becomes "FF0E1424".
QString hex(QRgb argb) { return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

// Any text other than exactly "dark" counts as light.
Brightness brightnessOf(const QString &name) {
    return name == QLatin1String("dark") ? Brightness::Dark : Brightness::Light;
}

} // namespace

class ColorSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void roleMatchesReference_data() {
        QTest::addColumn<QString>("brightness");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("expected");
        // Every role of the reference in its order; the table must also cover every role we generate.
        const json &order = reference().at("meta").at("roleOrder");
        // The equal count here and the "known" check made for each row work together: as long as
        // no name repeats, the two role lists must then hold the same names.
        QCOMPARE(order.size(), ColorScheme::roleCount);
        for (const char *brightness : {"light", "dark"}) {
            const json &scheme = seedEntry().at("schemes").at(brightness);
            for (const auto &role : order) {
                const std::string name = role.get<std::string>();
                const QByteArray tag = QByteArray(brightness) + '/' + QByteArray::fromStdString(name);
                QTest::newRow(tag.constData()) << QString::fromLatin1(brightness) << QString::fromStdString(name)
                                               << QString::fromStdString(scheme.at(name).get<std::string>());
            }
        }
    }

    void roleMatchesReference() {
        QFETCH(QString, brightness);
        QFETCH(QString, role);
        QFETCH(QString, expected);
        const ColorScheme scheme = ColorScheme::tonalSpot(0xFF4F5BD5, brightnessOf(brightness));
        const std::string name = role.toStdString();
        // Looked up first so that a role missing from roleNames fails with its own message instead
        // of as a colour mismatch. The comparison is by content, since name is a std::string.
        bool known = false;
        for (const char *r : ColorScheme::roleNames) known |= name == r;
        QVERIFY2(known, qPrintable(QStringLiteral("role %1 is not generated").arg(role)));
        QCOMPARE(hex(scheme.value(name)), expected);
    }

    // The theme keeps every generated role but the four it replaces.
    void themeReplacesExactlyFourRoles_data() {
        QTest::addColumn<QString>("brightness");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    void themeReplacesExactlyFourRoles() {
        QFETCH(QString, brightness);
        const bool dark = brightness == QLatin1String("dark");
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const AppPalette &p = dark ? AppPalette::dark : AppPalette::light;
        const json &scheme = seedEntry().at("schemes").at(brightness.toStdString());
        for (size_t i = 0; i < ColorScheme::roleCount; ++i) {
            const std::string name = ColorScheme::roleNames[i];
            // Starts from the reference colour for every role. Only the four names below switch to
            // the app palette, so a fifth role changed by the theme would still be held to the
            // reference and fail.
            QRgb expected = parseArgb(scheme.at(name).get<std::string>());
            if (name == "primary")
                expected = p.primary;
            else if (name == "surface")
                expected = p.background;
            else if (name == "error")
                expected = p.danger;
            else if (name == "onSurface")
                expected = p.textPrimary;
            QVERIFY2(
                theme.colorScheme.value(name) == expected,
                qPrintable(QStringLiteral("%1: %2, expected %3")
                               .arg(QString::fromStdString(name), hex(theme.colorScheme.value(name)), hex(expected))));
        }
    }

    // The tonal palettes the roles come from, tone by tone (helps to locate a
    // fault: a wrong palette tone versus a wrong contrast rule).
    void paletteToneMatchesReference_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::addColumn<QString>("expected");
        for (const auto &[name, palette] : seedEntry().at("palettes").items()) {
            for (const auto &[tone, argb] : palette.at("tones").items()) {
                // JSON object keys are strings, so the tone serves as text in the tag and goes
                // through std::stod for the number: "40" becomes 40.0.
                const QByteArray tag = QByteArray::fromStdString(name + "/" + tone);
                QTest::newRow(tag.constData()) << palette.at("hue").get<double>() << palette.at("chroma").get<double>()
                                               << std::stod(tone) << QString::fromStdString(argb.get<std::string>());
            }
        }
    }

    void paletteToneMatchesReference() {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        QFETCH(QString, expected);
        // The reference hues are rounded to six decimals; the seed's own hue is what the scheme uses.
        const double seedHue = hct::Hct::fromArgb(0xFF4F5BD5).hue();
        // A table hue within 1e-5 of the seed's hue, or of that hue plus 60 degrees, is replaced
        // by the unrounded value. Rounding to six decimals shifts a hue by at most 5e-7, well
        // inside that limit, yet even so small a shift could tip a channel to the neighbouring
        // 8-bit level and break the exact comparison. Other hues are used as the table gives them.
        const double exactHue = std::abs(hue - seedHue) < 1e-5 ? seedHue
                                : std::abs(hue - hct::sanitizeDegrees(seedHue + 60)) < 1e-5
                                    ? hct::sanitizeDegrees(seedHue + 60)
                                    : hue;
        QCOMPARE(hex(hct::solveToArgb(exactHue, chroma, tone)), expected);
    }

    void seedHct() {
        const json &expected = seedEntry().at("seedHct");
        const hct::Hct seed = hct::Hct::fromArgb(0xFF4F5BD5);
        // 5e-7 is half a unit in the sixth decimal, the largest error that rounding to six places
        // can introduce.
        QVERIFY(std::abs(seed.hue() - expected.at("hue").get<double>()) < 5e-7);
        QVERIFY(std::abs(seed.chroma() - expected.at("chroma").get<double>()) < 5e-7);
        QVERIFY(std::abs(seed.tone() - expected.at("tone").get<double>()) < 5e-7);
    }

    // Round trips through HCT: every grey level and the sRGB primaries come
    // back to themselves, and an out-of-gamut chroma is reduced to a colour of the
    // requested hue and tone.
    void hctRoundTrip_data() {
        QTest::addColumn<QRgb>("argb");
        for (QRgb c : {0xFF000000u, 0xFFFFFFFFu, 0xFF777777u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF4F5BD5u,
                       0xFFF2A93Bu, 0xFF0E1424u})
            QTest::newRow(qPrintable(hex(c))) << c;
    }

    void hctRoundTrip() {
        QFETCH(QRgb, argb);
        const hct::Hct h = hct::Hct::fromArgb(argb);
        // No tolerance here: hue, chroma and tone are passed on as unrounded doubles, and each
        // channel has to land on the same 8-bit value again.
        QCOMPARE(hex(hct::Hct::from(h.hue(), h.chroma(), h.tone()).toArgb()), hex(argb));
    }

    void outOfGamutChromaKeepsHueAndTone() {
        const hct::Hct h = hct::Hct::from(281.646217, 200.0, 50.0);
        QVERIFY(std::abs(h.tone() - 50.0) < 0.5);
        QVERIFY(std::abs(h.hue() - 281.646217) < 2.0);
        // Shows that the object reports the chroma it reached, not the 200 that was asked for.
        QVERIFY(h.chroma() < 200.0);
    }

    void schemeGenerationIsFast() {
        // QBENCHMARK may run the block many times and reports the time; no limit is checked.
        // Comparing the two primaries makes use of both schemes.
        QBENCHMARK {
            const ColorScheme light = ColorScheme::tonalSpot(0xFF4F5BD5, Brightness::Light);
            const ColorScheme dark = ColorScheme::tonalSpot(0xFF4F5BD5, Brightness::Dark);
            QVERIFY(light.primary != dark.primary);
        }
    }
};

QTEST_MAIN(ColorSchemeTest)
#include "tst_color_scheme.moc"
