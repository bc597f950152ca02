#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/theme_groups.h"
#include "core/theme/design_tokens.h"
#include "core/theme/theme_mode_controller.h"
#include "core/utils/provider_container.h"

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class SystemAppearance;

// QML face of one theme. Every member is a group of typed tokens (theme_groups.h):
//   colors.<role>        QColor, every Material Design 3 scheme role after the
//                        four replacements (primary, onPrimary, ..., surfaceTint)
//   palette.<name>       QColor, the ten AppPalette colours (heroStart ... danger);
//   appColors            the same object as `palette`
//   components.<token>   QColor or number: the component decisions (pageBackground,
//                        cardColor, inputOutlineFocused, inputOutlineFocusedWidth,
//                        filledButtonForeground, filledButtonRadius, ...; see
//                        VC_COMPONENT_COLORS / VC_COMPONENT_METRICS in app_theme.h),
//                        plus filledButtonLabelFont (QFont)
//   fonts.<role>         QFont per type role (displayLarge ... labelSmall), plus
//                        iconFamily / iconOutlinedFamily (strings)
//   lineHeights.<role>   line height in pixels per type role (for
//                        lineHeightMode: Text.FixedHeight)
//   letterSpacings.<role> letter spacing in pixels per type role (already in the font)
//   fixed.<name>         QColor, the colours that are the same in both themes
//   textSizes.<step>     the screens' own text sizes beyond the type roles
//   spacing.<step>       the spacing scale (see design_tokens.h)
//   shape.<step>         corner radii
//   stroke.<name>        line widths
//   sizes.<name>         icon, avatar, touch-target, QR and window sizes
class ThemeData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ThemeData comes from Theme")
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(ThemeSchemeColors *colors READ colors CONSTANT)
    Q_PROPERTY(ThemePalette *palette READ palette CONSTANT)
    Q_PROPERTY(ThemePalette *appColors READ palette CONSTANT)
    Q_PROPERTY(ThemeComponents *components READ components CONSTANT)
    Q_PROPERTY(ThemeFonts *fonts READ fonts CONSTANT)
    Q_PROPERTY(ThemeTypeMetrics *lineHeights READ lineHeights CONSTANT)
    Q_PROPERTY(ThemeTypeMetrics *letterSpacings READ letterSpacings CONSTANT)
    Q_PROPERTY(ThemeFixedColors *fixed READ fixed CONSTANT)
    Q_PROPERTY(ThemeTextSizes *textSizes READ textSizes CONSTANT)
    Q_PROPERTY(ThemeSpacing *spacing READ spacing CONSTANT)
    Q_PROPERTY(ThemeShape *shape READ shape CONSTANT)
    Q_PROPERTY(ThemeStroke *stroke READ stroke CONSTANT)
    Q_PROPERTY(ThemeSizes *sizes READ sizes CONSTANT)
public:
    explicit ThemeData(const AppTheme &theme, QObject *parent = nullptr);

    // Dark for the dark theme; for the shown theme, the brightness it heads to.
    virtual bool isDark() const { return m_theme.isDark(); }
    ThemeSchemeColors *colors() const { return m_colors; }
    ThemePalette *palette() const { return m_palette; }
    ThemeComponents *components() const { return m_components; }
    ThemeFonts *fonts() const { return m_fonts; }
    ThemeTypeMetrics *lineHeights() const { return m_lineHeights; }
    ThemeTypeMetrics *letterSpacings() const { return m_letterSpacings; }
    ThemeFixedColors *fixed() const { return m_fixed; }
    ThemeTextSizes *textSizes() const { return m_textSizes; }
    ThemeSpacing *spacing() const { return m_spacing; }
    ThemeShape *shape() const { return m_shape; }
    ThemeStroke *stroke() const { return m_stroke; }
    ThemeSizes *sizes() const { return m_sizes; }

    // What is shown right now (mid-fade: the interpolated values).
    const AppTheme &theme() const { return m_theme; }

signals:
    void darkChanged();
    // Once per applied frame, after every map has its new values.
    void themeChanged();

protected:
    void apply(const AppTheme &theme);

private:
    AppTheme m_theme;
    ThemeSchemeColors *m_colors;
    ThemePalette *m_palette;
    ThemeComponents *m_components;
    ThemeFonts *m_fonts;
    ThemeTypeMetrics *m_lineHeights;
    ThemeTypeMetrics *m_letterSpacings;
    ThemeFixedColors *m_fixed;
    ThemeTextSizes *m_textSizes;
    ThemeSpacing *m_spacing;
    ThemeShape *m_shape;
    ThemeStroke *m_stroke;
    ThemeSizes *m_sizes;
};

// The QML singleton `Theme` (import Veltrin.Theme 1.0): the active theme,
// following the theme mode and the system appearance, cross-fading over
// 200 ms (linear, frame-driven) on every change; the stored mode arriving at
// start shows at once, so a dark start does not fade in from light.
//   dark          effective brightness (the target of a running fade)
//   mode          "system" | "light" | "dark" (system while loading)
//   ready         the stored mode has been read
//   systemDark    the operating system prefers dark
//   previewing    setDarkForPreview is in force
//   animating     a cross-fade is running
//   progress      how far the running fade is, 0..1 (1 when none runs)
//   transitionDuration  200
//   lightTheme / darkTheme  ThemeData of both themes, fixed, for showing
//                 them side by side (same members as Theme itself)
//   setMode(word)           shows and stores the mode; false for an unknown word
//   setDarkForPreview(dark) shows the light or dark theme regardless of the mode,
//                           without storing anything (the gallery)
//   clearPreview()          back to what the mode says
//   finishTransition()      jumps to the end of a running fade
class ThemeQml : public ThemeData {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY modeChanged)
    Q_PROPERTY(bool systemDark READ isSystemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool previewing READ isPreviewing NOTIFY darkChanged)
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY themeChanged)
    Q_PROPERTY(int transitionDuration READ transitionDuration CONSTANT)
    Q_PROPERTY(ThemeData *lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(ThemeData *darkTheme READ darkTheme CONSTANT)
public:
    static constexpr int kTransitionMs = 200;

    ThemeQml(std::shared_ptr<ThemeModeController> controller, std::shared_ptr<SystemAppearance> appearance,
             QObject *parent = nullptr);

    bool isDark() const override { return m_targetDark; }
    QString mode() const;
    bool isReady() const;
    bool isSystemDark() const;
    bool isPreviewing() const { return m_preview.has_value(); }
    bool isAnimating() const;
    double progress() const { return m_progress; }
    int transitionDuration() const { return kTransitionMs; }
    ThemeData *lightTheme() const { return m_lightData; }
    ThemeData *darkTheme() const { return m_darkData; }

    // The engine's singleton: the bridge of the container installed on it.
    static ThemeQml *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE bool setMode(const QString &word);
    Q_INVOKABLE void setDarkForPreview(bool dark);
    Q_INVOKABLE void clearPreview();
    Q_INVOKABLE void finishTransition();

    // The palette shown right now, for C++ views.
    AppPalette appColors() const { return theme().palette; }
    ThemeModeController &controller() const { return *m_controller; }

signals:
    void modeChanged();
    void systemDarkChanged();
    void animatingChanged();

private:
    ThemeQml(std::shared_ptr<ThemeModeController> controller, std::shared_ptr<SystemAppearance> appearance,
             const AppTheme &light, const AppTheme &dark, QObject *parent);
    bool wantsDark() const;
    // `animate` false: the new theme shows at once (the stored mode arriving at start).
    void retarget(bool animate = true);
    void onFrame(double t);

    std::shared_ptr<ThemeModeController> m_controller;
    std::shared_ptr<SystemAppearance> m_appearance;
    AppTheme m_light;
    AppTheme m_dark;
    ThemeData *m_lightData;
    ThemeData *m_darkData;
    std::optional<bool> m_preview;
    double m_progress = 1.0;
    bool m_loaded = false;
    bool m_targetDark = false;
    AppTheme m_fadeFrom;
    QVariantAnimation m_fade;
};

// The one bridge of a container.
extern const Provider<ThemeQml> themeQmlProvider;

// Makes `container` the one of `engine`: its `Theme` (import Veltrin.Theme) is
// the container's bridge, which loads the fonts when it is made. The container must outlive
// the engine; every engine given the same container shares one bridge.
void installThemeQml(ProviderContainer &container, QQmlEngine &engine);
