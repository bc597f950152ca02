#pragma once

#include <QRgb>

#include <array>
#include <string_view>

// Every role of a Material Design 3 colour scheme, in the order of the
// reference tables.
// The formatter never settles on a layout for these lists.
// clang-format off
#define VC_SCHEME_ROLES(X)                                                                                  \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(inversePrimary) X(primaryFixed)     \
    X(primaryFixedDim) X(onPrimaryFixed) X(onPrimaryFixedVariant) X(secondary) X(onSecondary)               \
    X(secondaryContainer) X(onSecondaryContainer) X(secondaryFixed) X(secondaryFixedDim) X(onSecondaryFixed) \
    X(onSecondaryFixedVariant) X(tertiary) X(onTertiary) X(tertiaryContainer) X(onTertiaryContainer)        \
    X(tertiaryFixed) X(tertiaryFixedDim) X(onTertiaryFixed) X(onTertiaryFixedVariant) X(error) X(onError)   \
    X(errorContainer) X(onErrorContainer) X(background) X(onBackground) X(surface) X(onSurface)             \
    X(surfaceVariant) X(onSurfaceVariant) X(surfaceDim) X(surfaceBright) X(surfaceContainerLowest)          \
    X(surfaceContainerLow) X(surfaceContainer) X(surfaceContainerHigh) X(surfaceContainerHighest) X(outline) \
    X(outlineVariant) X(shadow) X(scrim) X(inverseSurface) X(inverseOnSurface) X(surfaceTint)
// clang-format on

enum class Brightness { Light, Dark };

struct ColorScheme {
// An unset role is 0, which as a QRgb is black with zero alpha, so it is transparent.
#define VC_ROLE_FIELD(name) QRgb name = 0;
    VC_SCHEME_ROLES(VC_ROLE_FIELD)
#undef VC_ROLE_FIELD

#define VC_ROLE_COUNT(name) +1
    static constexpr size_t roleCount = 0 VC_SCHEME_ROLES(VC_ROLE_COUNT);
#undef VC_ROLE_COUNT
// The # operator makes the key from the identifier, so renaming a role here also renames the
// property that QML reads.
#define VC_ROLE_NAME(name) #name,
    static constexpr std::array<const char *, roleCount> roleNames{VC_SCHEME_ROLES(VC_ROLE_NAME)};
#undef VC_ROLE_NAME

    // Must keep the order of roleNames, or colours land under the wrong keys.
    std::array<QRgb, roleCount> values() const;
    static ColorScheme fromValues(const std::array<QRgb, roleCount> &values);
    // 0 for an unknown name.
    QRgb value(std::string_view role) const;

    // The tonal-spot scheme of the seed, at standard contrast (0) unless told.
    static ColorScheme tonalSpot(QRgb seed, Brightness brightness, double contrastLevel = 0.0);

    // Defaulted, so a role added to the list takes part in the comparison by itself.
    bool operator==(const ColorScheme &) const = default;
};
