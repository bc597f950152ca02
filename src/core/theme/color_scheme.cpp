/*
 * Derives a full set of colour roles from one seed colour, for light or dark and a contrast level.
 * tonalSpot() turns the seed's hue into six tonal palettes held in a Scheme, then asks each role
 * in Roles for its colour. A role starts from a preferred tone and moves it until the contrast
 * with its background, and the distance to a partner role, are sufficient; the palette then turns
 * hue, chroma and tone into ARGB. Tones and colours are cached inside the Scheme, while the role
 * definitions are built once and shared by all calls.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/hct.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

using hct::Hct;

namespace {

// --- Palettes and contrast -------------------------------------------------

class TonalPalette {
public:
    // Lets Scheme be created first and have its palettes assigned afterwards.
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    // Writes to its cache although it is const, so one palette must not be used from several
    // threads at once. tonalSpot() keeps its palettes in a local Scheme.
    QRgb tone(double t) const {
        // Several roles share a tone (container and fixed roles, for one).
        const auto cached = m_tones.find(t);
        // The key is the exact double, so only identical tones share an entry.
        if (cached != m_tones.end()) return cached->second;
        const QRgb argb = hct::solveToArgb(m_hue, m_chroma, t);
        m_tones.emplace(t, argb);
        return argb;
    }

private:
    double m_hue = 0;
    double m_chroma = 0;
    mutable std::map<double, QRgb> m_tones;
};

// The WCAG contrast formula with luminance on 0..100, hence 5 in place of 0.05. White on black
// gives 105 / 5 = 21, and the order of the arguments does not matter.
double ratioOfYs(double y1, double y2) {
    const double lighter = std::max(y1, y2);
    const double darker = std::min(y1, y2);
    return (lighter + 5.0) / (darker + 5.0);
}

double ratioOfTones(double t1, double t2) {
    t1 = std::clamp(t1, 0.0, 100.0);
    t2 = std::clamp(t2, 0.0, 100.0);
    return ratioOfYs(hct::yFromLstar(t1), hct::yFromLstar(t2));
}

// Lightest/darkest tone reaching `ratio` against `tone`, -1 when none does.
double lighterTone(double tone, double ratio) {
    // -1 serves as "no such tone" here and in darkerTone, so callers must test for it before using
    // the result as a tone.
    if (tone < 0.0 || tone > 100.0) return -1.0;
    const double darkY = hct::yFromLstar(tone);
    // The contrast formula solved for the lighter side. From black with a ratio of 4.5 it gives
    // 4.5 × 5 - 5 = 17.5. The result can exceed 100, which the range check on the tone rejects
    // further down.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    const double delta = std::abs(realContrast - ratio);
    if (realContrast < ratio && delta > 0.04) return -1.0;
    // Goes 0.4 tones further than needed, so the contrast ends slightly above the ratio and not
    // just below it.
    const double value = hct::lstarFromY(lightY) + 0.4;
    if (value < 0 || value > 100) return -1.0;
    return value;
}

double darkerTone(double tone, double ratio) {
    if (tone < 0.0 || tone > 100.0) return -1.0;
    const double lightY = hct::yFromLstar(tone);
    // The same formula solved for the darker side. It falls below 0 when the tone is already too
    // dark: black with a ratio of 4.5 gives 5 / 4.5 - 5, about -3.9.
    const double darkY = ((lightY + 5.0) / ratio) - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    const double delta = std::abs(realContrast - ratio);
    if (realContrast < ratio && delta > 0.04) return -1.0;
    const double value = hct::lstarFromY(darkY) - 0.4;
    if (value < 0 || value > 100) return -1.0;
    return value;
}

// Returns white when no tone reaches the ratio, so the result alone does not prove the contrast.
// foregroundTone measures it again for that reason.
double lighterUnsafe(double tone, double ratio) {
    const double safe = lighterTone(tone, ratio);
    return safe < 0.0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio) {
    const double safe = darkerTone(tone, ratio);
    return safe < 0.0 ? 0.0 : safe;
}

// Rounds first: 59.4 counts as 59 and prefers light, 59.5 counts as 60 and prefers dark.
bool tonePrefersLightForeground(double tone) { return std::round(tone) < 60.0; }

// The tone of a foreground that best reaches `ratio` against `bgTone`.
double foregroundTone(double bgTone, double ratio) {
    const double lighter = lighterUnsafe(bgTone, ratio);
    const double darker = darkerUnsafe(bgTone, ratio);
    const double lighterRatio = ratioOfTones(lighter, bgTone);
    const double darkerRatio = ratioOfTones(darker, bgTone);
    // The preferred side wins if it reaches the ratio or does at least as well as the other. For
    // background 98 and ratio 7, white reaches only about 1.05, so the dark tone of about 36 is
    // returned.
    if (tonePrefersLightForeground(bgTone)) {
        // When both sides fall short by nearly the same amount, the light one is kept even if the
        // dark one is marginally better.
        const bool negligible =
            std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return (lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible) ? lighter : darker;
    }
    return (darkerRatio >= ratio || darkerRatio >= lighterRatio) ? darker : lighter;
}

// Four values at contrast levels -1, 0, 0.5 and 1, with straight lines between them and constant
// values outside. They are contrast ratios for most roles, but curveByDark uses the same type for
// tones.
struct ContrastCurve {
    double low = 0, normal = 0, medium = 0, high = 0;

    double get(double level) const {
        const auto lerp = [](double a, double b, double t) { return (1.0 - t) * a + t * b; };
        if (level <= -1.0) return low;
        if (level < 0.0) return lerp(low, normal, (level - -1.0) / 1.0);
        // Level 0.25 on {3, 4.5, 7, 11} is halfway between normal and medium, which gives 5.75.
        if (level < 0.5) return lerp(normal, medium, level / 0.5);
        if (level < 1.0) return lerp(medium, high, (level - 0.5) / 0.5);
        return high;
    }
};

// --- Dynamic colours ---------------------------------------------------------

struct DynamicColor;

// The input of one colour calculation plus its caches. isDark, contrastLevel and the palettes must
// be set before the first role is resolved, because cached tones are not recalculated.
struct Scheme {
    bool isDark = false;
    double contrastLevel = 0.0;
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
    // Tones already resolved in this scheme; backgrounds are asked for many times.
    mutable std::map<const DynamicColor *, double> tones;
};

// Tells how roleA of a pair relates to roleB. Nearer and Farther mean the distance to the surface;
// Lighter and Darker translate to that depending on the brightness, as the surface is light in one
// case and dark in the other.
enum class Polarity { Nearer, Farther, Lighter, Darker };

using ColorRef = const DynamicColor *;

// Keeps two roles at least `delta` tones apart. With stayTogether, both move when the farther one
// has to leave the tones 50..59.
struct ToneDeltaPair {
    ColorRef roleA;
    ColorRef roleB;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

// One colour role, described by functions of the scheme. An empty function means the feature is
// absent. A role with a toneDeltaPair must also have a background, because resolveTone calls it
// without a test, and so must its partner, whose own lookup takes the same path.
struct DynamicColor {
    std::string name;
    std::function<const TonalPalette &(const Scheme &)> palette;
    std::function<double(const Scheme &)> tone;
    bool isBackground = false;
    std::function<ColorRef(const Scheme &)> background;
    std::function<ColorRef(const Scheme &)> secondBackground;
    ContrastCurve contrastCurve;
    std::function<ToneDeltaPair(const Scheme &)> toneDeltaPair;

    QRgb argb(const Scheme &s) const { return palette(s).tone(getTone(s)); }

    // Resolving a role resolves its background first, for example onPrimary, then primary, then a
    // surface. The tone is stored only afterwards, so backgrounds must not form a cycle.
    double getTone(const Scheme &s) const {
        const auto cached = s.tones.find(this);
        if (cached != s.tones.end()) return cached->second;
        const double tone = resolveTone(s);
        s.tones.emplace(this, tone);
        return tone;
    }

    double resolveTone(const Scheme &s) const {
        const bool decreasingContrast = s.contrastLevel < 0;
        // Both partners run this same calculation and each returns its own half, so their results
        // agree. The partner's starting tone is read directly, not through getTone, which would
        // recurse without end.
        if (toneDeltaPair) {
            const ToneDeltaPair pair = toneDeltaPair(s);
            const double bgTone = background(s)->getTone(s);
            // In a light scheme the lighter role is the one closer to the surface, in a dark
            // scheme the darker one. For the fixed pair, that makes the Fixed role nearer in light
            // and the FixedDim role nearer in dark.
            const bool aIsNearer = pair.polarity == Polarity::Nearer ||
                                   (pair.polarity == Polarity::Lighter && !s.isDark) ||
                                   (pair.polarity == Polarity::Darker && s.isDark);
            const DynamicColor &nearer = aIsNearer ? *pair.roleA : *pair.roleB;
            const DynamicColor &farther = aIsNearer ? *pair.roleB : *pair.roleA;
            // Compares names, not addresses, so the two roles of a pair need different names.
            const bool amNearer = name == nearer.name;
            // The farther role moves away from the surface: towards lighter tones in dark schemes,
            // towards darker ones in light schemes.
            const double expansionDir = s.isDark ? 1.0 : -1.0;
            const double delta = pair.delta;

            const double nContrast = nearer.contrastCurve.get(s.contrastLevel);
            const double fContrast = farther.contrastCurve.get(s.contrastLevel);
            const double nInitial = nearer.tone(s);
            // The preferred tone is kept when its contrast is already enough; otherwise it is
            // replaced by one that aims at the ratio.
            double nTone = ratioOfTones(bgTone, nInitial) >= nContrast ? nInitial : foregroundTone(bgTone, nContrast);
            const double fInitial = farther.tone(s);
            double fTone = ratioOfTones(bgTone, fInitial) >= fContrast ? fInitial : foregroundTone(bgTone, fContrast);
            // Below level 0 the ratio is a target and not just a minimum, so even tones with
            // contrast to spare are recalculated.
            if (decreasingContrast) {
                nTone = foregroundTone(bgTone, nContrast);
                fTone = foregroundTone(bgTone, fContrast);
            }
            // The sign makes the gap positive when the farther role is on the correct side. For
            // light primary, container 90 and main 40 give (40 - 90) × -1 = 50, well above 10.
            if ((fTone - nTone) * expansionDir < delta) {
                // The farther role moves first. If the clamp leaves too small a gap, the nearer
                // role gives way: in a dark scheme with nTone 95, fTone stops at 100 and nTone
                // goes back to 90.
                fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
                if ((fTone - nTone) * expansionDir < delta)
                    nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
            }
            // Tones 50..59 fail contrast against both black and white text.
            if (50 <= nTone && nTone < 60) {
                if (expansionDir > 0) {
                    nTone = 60;
                    fTone = std::max(fTone, nTone + delta * expansionDir);
                } else {
                    // In a light scheme a nearer tone of 55 becomes 49, and the farther one may
                    // then be at most 39 to keep a gap of 10.
                    nTone = 49;
                    fTone = std::min(fTone, nTone + delta * expansionDir);
                }
            } else if (50 <= fTone && fTone < 60) {
                // The nearer role is outside the band here. Moving both sends a dark pair of 45
                // and 55 to 60 and 70.
                if (pair.stayTogether) {
                    if (expansionDir > 0) {
                        nTone = 60;
                        fTone = std::max(fTone, nTone + delta * expansionDir);
                    } else {
                        nTone = 49;
                        fTone = std::min(fTone, nTone + delta * expansionDir);
                    }
                } else {
                    // Only the farther role moves, in its own direction, so the gap can only grow.
                    fTone = expansionDir > 0 ? 60 : 49;
                }
            }
            return amNearer ? nTone : fTone;
        }

        double answer = tone(s);
        // Roles without a background, such as the surfaces and the scrim, keep their tone
        // untouched. This is also where the recursion through getTone ends.
        if (!background) return answer;
        const double bgTone = background(s)->getTone(s);
        const double desiredRatio = contrastCurve.get(s.contrastLevel);
        // For light outline at level 0, tone 50 on surfaceDim 87 has a contrast of about 3.2. The
        // curve asks for 3, so 50 stays.
        if (ratioOfTones(bgTone, answer) < desiredRatio) answer = foregroundTone(bgTone, desiredRatio);
        if (decreasingContrast) answer = foregroundTone(bgTone, desiredRatio);
        // Leaves the tones 50..59 here as well: down to 49 if that still reaches the ratio,
        // otherwise up to 60.
        if (isBackground && 50 <= answer && answer < 60) answer = ratioOfTones(49, bgTone) >= desiredRatio ? 49 : 60;
        if (secondBackground) {
            const double bgTone1 = background(s)->getTone(s);
            const double bgTone2 = secondBackground(s)->getTone(s);
            const double upper = std::max(bgTone1, bgTone2);
            const double lower = std::min(bgTone1, bgTone2);
            // Testing the lighter and the darker background covers both. onPrimaryFixed at tone 10
            // reaches about 13 on tone 90 and 10 on tone 80, above the 7 required at level 0, so
            // it is kept.
            if (ratioOfTones(upper, answer) >= desiredRatio && ratioOfTones(lower, answer) >= desiredRatio)
                return answer;
            // A light text is hardest to read on the lighter background and a dark text on the
            // darker one, so each option is calculated against its worst case.
            const double lightOption = lighterTone(upper, desiredRatio);
            const double darkOption = darkerTone(lower, desiredRatio);
            int available = 0;
            if (lightOption != -1) ++available;
            if (darkOption != -1) ++available;
            const bool prefersLight = tonePrefersLightForeground(bgTone1) || tonePrefersLightForeground(bgTone2);
            // One background preferring light text is enough to choose the light side, with white
            // as the fallback when no tone reaches the ratio.
            if (prefersLight) return lightOption < 0 ? 100 : lightOption;
            // Compares against the -1 that lighterTone and darkerTone return for no result. With
            // both available, the line after this picks the dark one.
            if (available == 1) return lightOption != -1 ? lightOption : darkOption;
            return darkOption < 0 ? 0 : darkOption;
        }
        return answer;
    }
};

// The role definitions of the 2021 colour rules, for the tonal-spot variant
// (neither monochrome nor fidelity, so those branches are left out).
struct Roles {
    DynamicColor background, onBackground, surface, surfaceDim, surfaceBright, surfaceContainerLowest,
        surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest, onSurface, surfaceVariant,
        onSurfaceVariant, inverseSurface, inverseOnSurface, outline, outlineVariant, shadow, scrim, surfaceTint,
        primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary, secondary, onSecondary,
        secondaryContainer, onSecondaryContainer, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, error,
        onError, errorContainer, onErrorContainer, primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant,
        secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant, tertiaryFixed, tertiaryFixedDim,
        onTertiaryFixed, onTertiaryFixedVariant;

    // The functions stored here capture `this` or references to sibling members, so a Roles object
    // must not be copied or moved. A role may refer to one defined further down, because only its
    // address is taken now and its content is read later.
    Roles() {
        using P = const TonalPalette &;
        const auto neutral = [](const Scheme &s) -> P { return s.neutral; };
        const auto neutralVariant = [](const Scheme &s) -> P { return s.neutralVariant; };
        const auto primaryP = [](const Scheme &s) -> P { return s.primary; };
        const auto secondaryP = [](const Scheme &s) -> P { return s.secondary; };
        const auto tertiaryP = [](const Scheme &s) -> P { return s.tertiary; };
        const auto errorP = [](const Scheme &s) -> P { return s.error; };
        // The light value comes first: byDark(98, 6) is 98 in a light scheme and 6 in a dark one.
        const auto byDark = [](double light, double dark) {
            return [light, dark](const Scheme &s) { return s.isDark ? dark : light; };
        };
        const auto fixed = [](double t) { return [t](const Scheme &) { return t; }; };
        // The surface closest in tone to the text is the hardest case. In light that is surfaceDim
        // at 87, darker than surfaceContainerHighest at 90; in dark it is surfaceBright at 24
        // against 22.
        const auto highestSurface = [this](const Scheme &s) -> ColorRef {
            return s.isDark ? &surfaceBright : &surfaceDim;
        };
        // Captures by reference, so it must be given a member of this object and not a temporary.
        const auto ref = [](const DynamicColor &c) { return [&c](const Scheme &) -> ColorRef { return &c; }; };
        // The curve values are tones here, not ratios, which lets a surface shift with the
        // contrast level. Light surfaceDim goes from 87 at level 0 to 75 at level 1.
        const auto curveByDark = [](ContrastCurve light, ContrastCurve dark) {
            return [light, dark](const Scheme &s) { return (s.isDark ? dark : light).get(s.contrastLevel); };
        };
        const auto pair = [](const DynamicColor &a, const DynamicColor &b, Polarity polarity, bool stayTogether) {
            return [&a, &b, polarity, stayTogether](const Scheme &) {
                return ToneDeltaPair{&a, &b, 10.0, polarity, stayTogether};
            };
        };
        // Sets the four parts each role needs. Background, contrast curve and pair stay empty
        // unless assigned after the call.
        const auto def = [](DynamicColor &c, std::string name, auto palette, auto tone, bool isBackground) {
            c.name = std::move(name);
            c.palette = palette;
            c.tone = tone;
            c.isBackground = isBackground;
        };

        def(background, "background", neutral, byDark(98, 6), true);
        def(onBackground, "onBackground", neutral, byDark(10, 90), false);
        onBackground.background = ref(background);
        onBackground.contrastCurve = {3, 3, 4.5, 7};
        def(surface, "surface", neutral, byDark(98, 6), true);
        def(surfaceDim, "surfaceDim", neutral, curveByDark({87, 87, 80, 75}, {6, 6, 6, 6}), true);
        def(surfaceBright, "surfaceBright", neutral, curveByDark({98, 98, 98, 98}, {24, 24, 29, 34}), true);
        def(surfaceContainerLowest, "surfaceContainerLowest", neutral, curveByDark({100, 100, 100, 100}, {4, 4, 2, 0}),
            true);
        def(surfaceContainerLow, "surfaceContainerLow", neutral, curveByDark({96, 96, 96, 95}, {10, 10, 11, 12}), true);
        def(surfaceContainer, "surfaceContainer", neutral, curveByDark({94, 94, 92, 90}, {12, 12, 16, 20}), true);
        def(surfaceContainerHigh, "surfaceContainerHigh", neutral, curveByDark({92, 92, 88, 85}, {17, 17, 21, 25}),
            true);
        def(surfaceContainerHighest, "surfaceContainerHighest", neutral,
            curveByDark({90, 90, 84, 80}, {22, 22, 26, 30}), true);
        def(onSurface, "onSurface", neutral, byDark(10, 90), false);
        onSurface.background = highestSurface;
        onSurface.contrastCurve = {4.5, 7, 11, 21};
        def(surfaceVariant, "surfaceVariant", neutralVariant, byDark(90, 30), true);
        def(onSurfaceVariant, "onSurfaceVariant", neutralVariant, byDark(30, 80), false);
        onSurfaceVariant.background = highestSurface;
        onSurfaceVariant.contrastCurve = {3, 4.5, 7, 11};
        def(inverseSurface, "inverseSurface", neutral, byDark(20, 90), false);
        def(inverseOnSurface, "inverseOnSurface", neutral, byDark(95, 20), false);
        inverseOnSurface.background = ref(inverseSurface);
        inverseOnSurface.contrastCurve = {4.5, 7, 11, 21};
        def(outline, "outline", neutralVariant, byDark(50, 60), false);
        outline.background = highestSurface;
        outline.contrastCurve = {1.5, 3, 4.5, 7};
        def(outlineVariant, "outlineVariant", neutralVariant, byDark(80, 30), false);
        outlineVariant.background = highestSurface;
        outlineVariant.contrastCurve = {1, 1, 3, 4.5};
        // Tone 0 is black for any hue, in light and dark alike.
        def(shadow, "shadow", neutral, fixed(0), false);
        def(scrim, "scrim", neutral, fixed(0), false);
        def(surfaceTint, "surfaceTint", primaryP, byDark(40, 80), true);

        // Defines four related roles. The main colour and its container are measured against the
        // surface, and each text role against the colour it lies on.
        const auto accent = [&](DynamicColor &main, DynamicColor &onMain, DynamicColor &container,
                                DynamicColor &onContainer, const std::string &name, auto palette) {
            std::string cap = name;
            // Turns "primary" into "Primary" for names such as "onPrimaryContainer". The cast is
            // needed because toupper is undefined for negative char values.
            cap[0] = char(std::toupper(static_cast<unsigned char>(cap[0])));
            def(main, name, palette, byDark(40, 80), true);
            main.background = highestSurface;
            main.contrastCurve = {3, 4.5, 7, 7};
            // Main and container must be given the same pair, with the container nearer to the
            // surface, or the two would be resolved from different assumptions.
            main.toneDeltaPair = pair(container, main, Polarity::Nearer, false);
            def(onMain, "on" + cap, palette, byDark(100, 20), false);
            onMain.background = ref(main);
            onMain.contrastCurve = {4.5, 7, 11, 21};
            def(container, name + "Container", palette, byDark(90, 30), true);
            container.background = highestSurface;
            container.contrastCurve = {1, 1, 3, 4.5};
            container.toneDeltaPair = pair(container, main, Polarity::Nearer, false);
            def(onContainer, "on" + cap + "Container", palette, byDark(30, 90), false);
            onContainer.background = ref(container);
            onContainer.contrastCurve = {3, 4.5, 7, 11};
        };
        accent(primary, onPrimary, primaryContainer, onPrimaryContainer, "primary", primaryP);
        accent(secondary, onSecondary, secondaryContainer, onSecondaryContainer, "secondary", secondaryP);
        accent(tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, "tertiary", tertiaryP);
        accent(error, onError, errorContainer, onErrorContainer, "error", errorP);

        def(inversePrimary, "inversePrimary", primaryP, byDark(80, 40), false);
        // Lies on the inverse surface, so its tones run opposite to primary's: 80 in light and 40
        // in dark.
        inversePrimary.background = ref(inverseSurface);
        inversePrimary.contrastCurve = {3, 4.5, 7, 7};

        // The preferred tones of these roles are the same in light and dark, unlike those made by
        // `accent`. Contrast adjustments can still move them.
        const auto fixedGroup = [&](DynamicColor &fixedColor, DynamicColor &fixedDim, DynamicColor &onFixed,
                                    DynamicColor &onFixedVariant, const std::string &name, auto palette) {
            std::string cap = name;
            cap[0] = char(std::toupper(static_cast<unsigned char>(cap[0])));
            def(fixedColor, name + "Fixed", palette, fixed(90), true);
            fixedColor.background = highestSurface;
            fixedColor.contrastCurve = {1, 1, 3, 4.5};
            fixedColor.toneDeltaPair = pair(fixedColor, fixedDim, Polarity::Lighter, true);
            def(fixedDim, name + "FixedDim", palette, fixed(80), true);
            fixedDim.background = highestSurface;
            fixedDim.contrastCurve = {1, 1, 3, 4.5};
            fixedDim.toneDeltaPair = pair(fixedColor, fixedDim, Polarity::Lighter, true);
            def(onFixed, "on" + cap + "Fixed", palette, fixed(10), false);
            // The text must be readable on both the normal and the dim colour, so it gets two
            // backgrounds and takes the last part of resolveTone.
            onFixed.background = ref(fixedDim);
            onFixed.secondBackground = ref(fixedColor);
            onFixed.contrastCurve = {4.5, 7, 11, 21};
            def(onFixedVariant, "on" + cap + "FixedVariant", palette, fixed(30), false);
            onFixedVariant.background = ref(fixedDim);
            onFixedVariant.secondBackground = ref(fixedColor);
            onFixedVariant.contrastCurve = {3, 4.5, 7, 11};
        };
        fixedGroup(primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant, "primary", primaryP);
        fixedGroup(secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant, "secondary",
                   secondaryP);
        fixedGroup(tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant, "tertiary", tertiaryP);
    }

    // Built on first use and kept until the program ends. The fixed address matters, as the
    // captured references and the keys of Scheme::tones point into this object.
    static const Roles &instance() {
        static const Roles roles;
        return roles;
    }
};

} // namespace

// Expands the same list as fromValues(), so the position of a role is the same in both directions.
std::array<QRgb, ColorScheme::roleCount> ColorScheme::values() const {
#define VC_ROLE_VALUE(name) name,
    return {VC_SCHEME_ROLES(VC_ROLE_VALUE)};
#undef VC_ROLE_VALUE
}

ColorScheme ColorScheme::fromValues(const std::array<QRgb, roleCount> &v) {
    ColorScheme scheme;
    size_t i = 0;
// The index advances once for each role in the list, so every array element is used exactly once.
#define VC_ROLE_ASSIGN(name) scheme.name = v[i++];
    VC_SCHEME_ROLES(VC_ROLE_ASSIGN)
#undef VC_ROLE_ASSIGN
    return scheme;
}

// Compares the names one after another and is case sensitive. An unknown name gives 0, fully
// transparent black.
QRgb ColorScheme::value(std::string_view role) const {
#define VC_ROLE_LOOKUP(name) \
    if (role == #name) return name;
    VC_SCHEME_ROLES(VC_ROLE_LOOKUP)
#undef VC_ROLE_LOOKUP
    return 0;
}

ColorScheme ColorScheme::tonalSpot(QRgb seed, Brightness brightness, double contrastLevel) {
    // Only the hue of the seed is used below. Its own chroma and tone have no effect, so the seed
    // colour itself need not appear in the result.
    const Hct source = Hct::fromArgb(seed);
    Scheme s;
    s.isDark = brightness == Brightness::Dark;
    s.contrastLevel = contrastLevel;
    s.primary = TonalPalette(source.hue(), 36.0);
    s.secondary = TonalPalette(source.hue(), 16.0);
    // The sum can exceed a full circle, for example 330 + 60 = 390, hence the call to
    // sanitizeDegrees.
    s.tertiary = TonalPalette(hct::sanitizeDegrees(source.hue() + 60.0), 24.0);
    s.neutral = TonalPalette(source.hue(), 6.0);
    s.neutralVariant = TonalPalette(source.hue(), 8.0);
    // Hue and chroma are constants, so errors keep the same base colour whatever the seed is.
    s.error = TonalPalette(25.0, 84.0);

    const Roles &r = Roles::instance();
    ColorScheme out;
// All roles are evaluated with the same Scheme, so a background resolved for one role is reused
// for the next.
#define VC_ROLE_EVAL(name) out.name = r.name.argb(s);
    VC_SCHEME_ROLES(VC_ROLE_EVAL)
#undef VC_ROLE_EVAL
    return out;
}
