#pragma once

#include "core/theme/app_palette.h"
#include "core/theme/color_scheme.h"

#include <QFont>
#include <QString>

#include <array>

// Type roles of the Material Design 3 type scale.
// The formatter never settles on a layout for these lists.
// clang-format off
#define VC_TYPE_ROLES(X)                                                                                   \
    X(displayLarge) X(displayMedium) X(displaySmall) X(headlineLarge) X(headlineMedium) X(headlineSmall)   \
    X(titleLarge) X(titleMedium) X(titleSmall) X(bodyLarge) X(bodyMedium) X(bodySmall) X(labelLarge)       \
    X(labelMedium) X(labelSmall)
// clang-format on

namespace ThemeFamilies {
inline constexpr const char *text = "Plus Jakarta Sans";
inline constexpr const char *display = "Sora";
inline constexpr const char *icons = "Material Icons";
inline constexpr const char *iconsOutlined = "Material Icons Outlined";
} // namespace ThemeFamilies

// One type role: sizes in logical pixels, letter spacing in pixels.
struct TypeStyle {
    QString family;
    int size = 14;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 20;
    QRgb color = 0;

    // The family, or the default font's when the family is not available.
    QFont font() const;
    bool operator==(const TypeStyle &) const = default;
};

struct TextTheme {
#define VC_TYPE_FIELD(name) TypeStyle name;
    VC_TYPE_ROLES(VC_TYPE_FIELD)
#undef VC_TYPE_FIELD
#define VC_TYPE_NAME(name) #name,
    static constexpr std::array<const char *, 15> roleNames{VC_TYPE_ROLES(VC_TYPE_NAME)};
#undef VC_TYPE_NAME
    std::array<const TypeStyle *, 15> roles() const;
    bool operator==(const TextTheme &) const = default;
};

// Colour decisions of the components, in the names the QML controls read.
// The formatter never settles on a layout for these lists.
// clang-format off
#define VC_COMPONENT_COLORS(X)                                                                      \
    X(pageBackground) X(appBarBackground) X(appBarForeground) X(cardColor) X(dialogBackground)     \
    X(sheetBackground) X(dividerColor) X(iconColor) X(textColor) X(mutedTextColor)                \
    X(inputFill) X(inputLabelColor) X(inputTextColor) X(inputHintColor) X(inputErrorTextColor)    \
    X(inputOutlineRest) X(inputOutlineFocused) X(inputOutlineError) X(inputOutlineFocusedError)   \
    X(inputOutlineDisabled) X(filledButtonBackground) X(filledButtonForeground)                    \
    X(filledButtonDisabledBackground) X(filledButtonDisabledForeground) X(textButtonForeground)   \
    X(textButtonDisabledForeground) X(outlinedButtonForeground) X(outlinedButtonOutline)           \
    X(outlinedButtonDisabledOutline) X(iconButtonForeground) X(snackBarBackground)                 \
    X(snackBarForeground) X(snackBarActionForeground) X(menuBackground) X(progressColor)          \
    X(progressTrackColor) X(switchTrackOn) X(switchHandleOn) X(switchIconOn) X(switchTrackOff)     \
    X(switchHandleOff) X(switchOutlineOff) X(scrim) X(focusIndicatorColor) X(dangerColor)
// clang-format on

// Sizes and opacities of the components (the same in both themes).
// The formatter never settles on a layout for these lists.
// clang-format off
#define VC_COMPONENT_METRICS(X)                                                                      \
    X(inputPadding, 16) X(inputRadius, 12) X(inputOutlineRestWidth, 1.0)                             \
    X(inputOutlineFocusedWidth, 1.6) X(inputOutlineErrorWidth, 1.0) X(inputOutlineFocusedErrorWidth, 1.6) \
    X(filledButtonRadius, 12) X(filledButtonHeight, 40) X(filledButtonHorizontalPadding, 24)        \
    X(buttonHeight, 40) X(buttonRadius, 20) X(iconButtonSize, 40) X(iconSize, 24)                    \
    X(cardRadius, 12) X(dialogRadius, 28) X(sheetRadius, 28) X(menuRadius, 12) X(snackBarRadius, 4)  \
    X(snackBarDuration, 4000) X(dividerThickness, 1) X(focusIndicatorWidth, 3)                       \
    X(focusIndicatorOffset, 2) X(stateHoverOpacity, 0.08) X(stateFocusOpacity, 0.10)                 \
    X(statePressedOpacity, 0.10) X(stateDraggedOpacity, 0.16) X(disabledContentOpacity, 0.38)        \
    X(disabledContainerOpacity, 0.12) X(scrimOpacity, 0.32) X(progressStrokeWidth, 4)
// clang-format on

struct ComponentTheme {
#define VC_COMPONENT_COLOR_FIELD(name) QRgb name = 0;
    VC_COMPONENT_COLORS(VC_COMPONENT_COLOR_FIELD)
#undef VC_COMPONENT_COLOR_FIELD
#define VC_COMPONENT_METRIC_FIELD(name, value) double name = value;
    VC_COMPONENT_METRICS(VC_COMPONENT_METRIC_FIELD)
#undef VC_COMPONENT_METRIC_FIELD
    // Plus Jakarta Sans 16, weight 600; the colour comes from the foreground.
    TypeStyle filledButtonLabel;

    // The outline of a text input in a state: at rest `border` 1.0, focused
    // `primary` 1.6, in error `danger` 1.0, focused in error `danger` 1.6.
    struct Outline {
        QRgb color = 0;
        double width = 0;
        bool operator==(const Outline &) const = default;
    };
    Outline inputOutline(bool focused, bool error, bool enabled = true) const;

    bool operator==(const ComponentTheme &) const = default;
};

// One of the application's two visual themes. Plain value; each getter builds
// a new one.
struct AppTheme {
    Brightness brightness = Brightness::Light;
    ColorScheme colorScheme;
    TextTheme textTheme;
    ComponentTheme components;
    AppPalette palette; // the theme's one extension

    static AppTheme light();
    static AppTheme dark();

    // Every colour interpolated per channel towards `other` (the palette through
    // AppPalette::lerp); sizes and fonts are the same in both themes.
    AppTheme lerp(const AppTheme &other, double t) const;

    bool isDark() const { return brightness == Brightness::Dark; }
    bool operator==(const AppTheme &) const = default;

private:
    static AppTheme build(Brightness brightness, const AppPalette &palette);
};

// The palette of a theme, as views ask for it.
inline const AppPalette &appColors(const AppTheme &theme) { return theme.palette; }
