#pragma once

#include <QColor>
#include <QMetaType>
#include <QRgb>
#include <QVariant>

#include <array>

// The application's own ten colours, one constant set per theme. Values are
// ARGB as stored; views reach the active one through `appColors`.
struct AppPalette {
    QRgb heroStart = 0;
    QRgb heroEnd = 0;
    QRgb primary = 0;
    QRgb accent = 0;
    QRgb background = 0;
    QRgb surface = 0;
    QRgb border = 0;
    QRgb textPrimary = 0;
    QRgb textMuted = 0;
    QRgb danger = 0;

    static const AppPalette light;
    static const AppPalette dark;

    // Field names in field order, for views and tests that walk all ten.
    static constexpr std::array<const char *, 10> fieldNames{"heroStart",  "heroEnd", "primary", "accent",
                                                             "background", "surface", "border",  "textPrimary",
                                                             "textMuted",  "danger"};
    std::array<QRgb, 10> values() const;
    static AppPalette fromValues(const std::array<QRgb, 10> &values);

    // Per-channel interpolation of the stored values, clamped. Without an
    // `other` (absent, or not a palette at all) this palette comes back as it is.
    AppPalette lerp(const AppPalette *other, double t) const;
    // The same for an `other` of any type: only a palette is interpolated with.
    AppPalette lerp(const QVariant &other, double t) const;

    bool operator==(const AppPalette &) const = default;
};

Q_DECLARE_METATYPE(AppPalette)

// Channel-wise interpolation of two ARGB values, each channel rounded and clamped to 0..255.
QRgb lerpArgb(QRgb from, QRgb to, double t);

// The three colours the themes use besides the palette.
namespace ThemeColors {
inline constexpr QRgb seed = 0xFF4F5BD5;
inline constexpr QRgb darkInputFill = 0xFF0F1628;
inline constexpr QRgb darkFilledButtonLabel = 0xFF0E1424;
} // namespace ThemeColors
