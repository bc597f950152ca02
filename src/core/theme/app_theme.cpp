/*
 * Builds the light and dark themes from a seed-generated colour scheme and an AppPalette, and
 * blends one theme into another. Both factories go through build(), which fills the scheme first,
 * then the text roles, then the component colours, with later stages reading earlier ones. lerp()
 * copies this theme and mixes colours only. The role and colour lists are header macros, so the
 * fields and the code that walks them stay in step. TypeStyle::font() turns a text role into a
 * QFont, using a cache of the families already found.
 */
#include "core/theme/app_theme.h"

#include <QFontDatabase>
#include <QSet>
#include <QGuiApplication>

namespace {

// Replaces the alpha rather than scaling it. An opacity of 0.12 gives 30.6, rounded to 31, and
// 0.38 gives 96.9, rounded to 97, whatever alpha the colour had.
QRgb withAlpha(QRgb color, double opacity) {
    return qRgba(qRed(color), qGreen(color), qBlue(color), qRound(opacity * 255.0));
}

TypeStyle style(const char *family, int size, int weight, double letterSpacing, double lineHeight, QRgb color) {
    return TypeStyle{QString::fromLatin1(family), size, weight, letterSpacing, lineHeight, color};
}

// The Material Design 3 type scale in the text family, every role in `color`.
TextTheme typeScale(QRgb color) {
    const char *f = ThemeFamilies::text;
    TextTheme t;
    t.displayLarge = style(f, 57, 400, -0.25, 64, color);
    t.displayMedium = style(f, 45, 400, 0, 52, color);
    t.displaySmall = style(f, 36, 400, 0, 44, color);
    t.headlineLarge = style(f, 32, 400, 0, 40, color);
    t.headlineMedium = style(f, 28, 400, 0, 36, color);
    t.headlineSmall = style(f, 24, 400, 0, 32, color);
    t.titleLarge = style(f, 22, 400, 0, 28, color);
    t.titleMedium = style(f, 16, 500, 0.15, 24, color);
    t.titleSmall = style(f, 14, 500, 0.1, 20, color);
    t.bodyLarge = style(f, 16, 400, 0.5, 24, color);
    t.bodyMedium = style(f, 14, 400, 0.25, 20, color);
    t.bodySmall = style(f, 12, 400, 0.4, 16, color);
    t.labelLarge = style(f, 14, 500, 0.1, 20, color);
    t.labelMedium = style(f, 12, 500, 0.5, 16, color);
    t.labelSmall = style(f, 11, 500, 0.5, 16, color);
    return t;
}

// Sora for three roles: family, size, weight and colour change; line height and
// letter spacing stay those of the type scale.
void useDisplayFamily(TypeStyle &role, int size, int weight) {
    role.family = QString::fromLatin1(ThemeFamilies::display);
    role.size = size;
    role.weight = weight;
}

// Only the colour moves. Family, size, weight and spacing stay those of `a` even at t = 1, which
// equals `b` only while both themes share their type metrics.
TypeStyle lerpStyle(const TypeStyle &a, const TypeStyle &b, double t) {
    TypeStyle out = a;
    out.color = lerpArgb(a.color, b.color, t);
    return out;
}

} // namespace

namespace {
// The font database lookup is slow and asked once per type role; a family,
// once there, stays there. A missing one is asked again (it may be added later).
bool familyAvailable(const QString &family) {
    static QSet<QString> known;
    if (known.contains(family)) return true;
    if (!QFontDatabase::hasFamily(family)) return false;
    known.insert(family);
    return true;
}
} // namespace

QFont TypeStyle::font() const {
    QFont f;
    // The font database needs a running QGuiApplication, so that test comes first and
    // short-circuits the lookup. Without an application a plain QFont is the starting point.
    if (QGuiApplication::instance() && familyAvailable(family))
        f.setFamilies({family});
    else
        f = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    // These settings apply to the fallback font too, so a missing family changes the letter shapes
    // but not the requested size. lineHeight and color are not carried by the QFont; readers take
    // them from the style itself.
    f.setPixelSize(size);
    // Qt 6 weights run on the same scale as the styles, 400 for normal and 700 for bold, so a cast
    // is enough.
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

ComponentTheme::Outline ComponentTheme::inputOutline(bool focused, bool error, bool enabled) const {
    // Disabled wins over the other two states: a focused input in error that is disabled still
    // gets the disabled colour at the resting width.
    if (!enabled) return {inputOutlineDisabled, inputOutlineRestWidth};
    if (error)
        return focused ? Outline{inputOutlineFocusedError, inputOutlineFocusedErrorWidth}
                       : Outline{inputOutlineError, inputOutlineErrorWidth};
    return focused ? Outline{inputOutlineFocused, inputOutlineFocusedWidth}
                   : Outline{inputOutlineRest, inputOutlineRestWidth};
}

// The pointers lead into this object and are valid only as long as it lives. Their order matches
// roleNames because both expand VC_TYPE_ROLES.
std::array<const TypeStyle *, 15> TextTheme::roles() const {
#define VC_TYPE_PTR(name) &name,
    return {VC_TYPE_ROLES(VC_TYPE_PTR)};
#undef VC_TYPE_PTR
}

AppTheme AppTheme::light() { return build(Brightness::Light, AppPalette::light); }

AppTheme AppTheme::dark() { return build(Brightness::Dark, AppPalette::dark); }

AppTheme AppTheme::build(Brightness brightness, const AppPalette &p) {
    const bool dark = brightness == Brightness::Dark;
    AppTheme theme;
    theme.brightness = brightness;
    theme.palette = p;

    ColorScheme &s = theme.colorScheme;
    // The generated scheme has to come first, since the four lines after it replace single roles
    // with palette colours. The roles left alone, such as onPrimary, still derive from the seed
    // and not from the palette's own primary.
    s = ColorScheme::tonalSpot(ThemeColors::seed, brightness);
    s.primary = p.primary;
    s.surface = p.background;
    s.error = p.danger;
    s.onSurface = p.textPrimary;

    theme.textTheme = typeScale(p.textPrimary);
    // Runs after typeScale, which would otherwise overwrite it. displaySmall goes from 36 to 30 px
    // yet keeps its line height of 44; headlineSmall keeps its size and changes only family and
    // weight.
    useDisplayFamily(theme.textTheme.displaySmall, 30, 700);
    useDisplayFamily(theme.textTheme.headlineSmall, 24, 700);
    useDisplayFamily(theme.textTheme.titleLarge, 20, 600);

    ComponentTheme &c = theme.components;
    c.pageBackground = p.background;
    c.appBarBackground = p.background;
    c.appBarForeground = p.textPrimary;
    c.cardColor = p.surface;
    c.dialogBackground = p.surface;
    c.sheetBackground = p.surface;
    c.dividerColor = p.border;
    c.iconColor = p.textMuted;
    c.textColor = p.textPrimary;
    c.mutedTextColor = p.textMuted;
    c.dangerColor = p.danger;

    c.inputFill = dark ? ThemeColors::darkInputFill : 0xFFFFFFFF;
    c.inputLabelColor = p.textPrimary;
    // onSurface and error were replaced above, so these are the palette's text and danger colours,
    // while the hint colour comes from the generated scheme.
    c.inputTextColor = s.onSurface;
    c.inputHintColor = s.onSurfaceVariant;
    c.inputErrorTextColor = s.error;
    c.inputOutlineRest = p.border;
    c.inputOutlineFocused = p.primary;
    c.inputOutlineError = p.danger;
    c.inputOutlineFocusedError = p.danger;
    // The opacities are default member values of ComponentTheme and so are already set here. With
    // 0.12 the outline is the text colour at alpha 31.
    c.inputOutlineDisabled = withAlpha(s.onSurface, c.disabledContainerOpacity);

    c.filledButtonBackground = p.primary;
    c.filledButtonForeground = dark ? ThemeColors::darkFilledButtonLabel : 0xFFFFFFFF;
    c.filledButtonDisabledBackground = withAlpha(s.onSurface, c.disabledContainerOpacity);
    c.filledButtonDisabledForeground = withAlpha(s.onSurface, c.disabledContentOpacity);
    // Copies filledButtonForeground into the label, so it must follow that assignment. Letter
    // spacing 0.1 and line height 20 are taken over from labelLarge, while size and weight are set
    // here.
    c.filledButtonLabel = style(ThemeFamilies::text, 16, 600, theme.textTheme.labelLarge.letterSpacing,
                                theme.textTheme.labelLarge.lineHeight, c.filledButtonForeground);

    c.textButtonForeground = p.primary;
    c.textButtonDisabledForeground = withAlpha(s.onSurface, c.disabledContentOpacity);

    // Defaults of the design system, from the scheme.
    c.outlinedButtonForeground = s.primary;
    c.outlinedButtonOutline = s.outline;
    c.outlinedButtonDisabledOutline = withAlpha(s.onSurface, c.disabledContainerOpacity);
    c.iconButtonForeground = s.onSurfaceVariant;
    c.snackBarBackground = s.inverseSurface;
    c.snackBarForeground = s.inverseOnSurface;
    c.snackBarActionForeground = s.inversePrimary;
    // A menu is a raised surface like a card or a dialog: the scheme's own
    // container read as neutral grey beside them.
    c.menuBackground = p.surface;
    // s.primary is already the palette's primary here, so progress bars and switches match the
    // filled button.
    c.progressColor = s.primary;
    c.progressTrackColor = s.surfaceContainerHighest;
    c.switchTrackOn = s.primary;
    c.switchHandleOn = s.onPrimary;
    c.switchIconOn = s.onPrimaryContainer;
    c.switchTrackOff = s.surfaceContainerHighest;
    c.switchHandleOff = s.outline;
    c.switchOutlineOff = s.outline;
    // The scrim role has its alpha replaced with 82, from 0.32 × 255 = 81.6.
    c.scrim = withAlpha(s.scrim, c.scrimOpacity);
    c.focusIndicatorColor = s.secondary;
    return theme;
}

AppTheme AppTheme::lerp(const AppTheme &other, double t) const {
    // Whatever is not assigned below, such as the component metrics, stays as in this theme.
    AppTheme out = *this;
    // Brightness has no middle value, so it flips halfway: t = 0.49 keeps this one, t = 0.5 takes
    // the other.
    out.brightness = t < 0.5 ? brightness : other.brightness;
    out.palette = palette.lerp(&other.palette, t);

    const auto a = colorScheme.values();
    const auto b = other.colorScheme.values();
    std::array<QRgb, ColorScheme::roleCount> mixed{};
    // Both arrays come from ColorScheme::values(), so an index means the same role on each side
    // and in fromValues().
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = lerpArgb(a[i], b[i], t);
    out.colorScheme = ColorScheme::fromValues(mixed);

// A role added to VC_TYPE_ROLES is blended without a change here, and the same goes for
// VC_COMPONENT_COLORS. filledButtonLabel is in neither list and therefore needs its own line
// below.
#define VC_TYPE_LERP(name) out.textTheme.name = lerpStyle(textTheme.name, other.textTheme.name, t);
    VC_TYPE_ROLES(VC_TYPE_LERP)
#undef VC_TYPE_LERP

#define VC_COMPONENT_LERP(name) out.components.name = lerpArgb(components.name, other.components.name, t);
    VC_COMPONENT_COLORS(VC_COMPONENT_LERP)
#undef VC_COMPONENT_LERP
    out.components.filledButtonLabel = lerpStyle(components.filledButtonLabel, other.components.filledButtonLabel, t);
    return out;
}
