#pragma once

#include "core/theme/app_palette.h"

#include <QColor>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// Named design tokens beside the themes' colour roles: the colours that stay
// the same in both themes, the text sizes the screens use beyond the type
// roles, and the spacing scale. None of them changes with the theme or during
// its fade, so each is a constant read once by the views.

// Theme.fixed.<name>: colours fixed in both themes. Every one derives from the
// light palette (or is white on the dark hero), so a palette value lives once.
class ThemeFixedColors : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // the brand colour: info boxes, the current-device badge, the avatars, the splash ring
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor brandInfoFill READ brandInfoFill CONSTANT) // brand at 8 %
    Q_PROPERTY(QColor brandBadgeFill READ brandBadgeFill CONSTANT) // brand at 12 %
    // the profile header: navy gradient, amber camera badge, white text on it
    Q_PROPERTY(QColor heroStart READ heroStart CONSTANT)
    Q_PROPERTY(QColor heroEnd READ heroEnd CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor onHero READ onHero CONSTANT) // white
    Q_PROPERTY(QColor onHeroMedium READ onHeroMedium CONSTANT) // white at 70 %
    Q_PROPERTY(QColor onHeroLow READ onHeroLow CONSTANT) // white at 54 %
    Q_PROPERTY(QColor shimmerPeak READ shimmerPeak CONSTANT) // white at 22 %
    Q_PROPERTY(QColor shimmerClear READ shimmerClear CONSTANT) // white at 0 %
    // on the brand colour (initials, the busy button's spinner) and the QR code's tile
    Q_PROPERTY(QColor onBrand READ onBrand CONSTANT)
    Q_PROPERTY(QColor qrTile READ qrTile CONSTANT)
    // the profile area's errors and destructive actions (ErrorText tints its box from it)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    // muted text and icons that keep the light value in the dark theme
    Q_PROPERTY(QColor muted READ muted CONSTANT)
public:
    using QObject::QObject;

    static QColor withAlpha(QRgb rgb, double alpha);

    static QColor brand() { return QColor::fromRgba(AppPalette::light.primary); }
    static QColor brandInfoFill() { return withAlpha(AppPalette::light.primary, 0.08); }
    static QColor brandBadgeFill() { return withAlpha(AppPalette::light.primary, 0.12); }
    static QColor heroStart() { return QColor::fromRgba(AppPalette::light.heroStart); }
    static QColor heroEnd() { return QColor::fromRgba(AppPalette::light.heroEnd); }
    static QColor accent() { return QColor::fromRgba(AppPalette::light.accent); }
    static QColor onHero() { return QColor(Qt::white); }
    static QColor onHeroMedium() { return withAlpha(0xFFFFFFFF, 0.70); }
    static QColor onHeroLow() { return withAlpha(0xFFFFFFFF, 0.54); }
    static QColor shimmerPeak() { return withAlpha(0xFFFFFFFF, 0.22); }
    static QColor shimmerClear() { return withAlpha(0xFFFFFFFF, 0.0); }
    static QColor onBrand() { return QColor(Qt::white); }
    static QColor qrTile() { return QColor(Qt::white); }
    static QColor danger() { return QColor::fromRgba(AppPalette::light.danger); }
    static QColor muted() { return QColor::fromRgba(AppPalette::light.textMuted); }
};

// Theme.textSizes.<step>: the pixel sizes of the screens' own text beyond the
// type roles of Theme.fonts (the badge, the header's lines, dialog texts, the
// code fields), smallest to largest.
class ThemeTextSizes : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int xxs READ xxs CONSTANT) // 11: the current-device badge
    Q_PROPERTY(int xs READ xs CONSTANT) // 12: the header's member line, small initials
    Q_PROPERTY(int sm READ sm CONSTANT) // 13: dialog errors, tile subtitles, the key's label
    Q_PROPERTY(int md READ md CONSTANT) // 14: the header's address, the key
    Q_PROPERTY(int lg READ lg CONSTANT) // 15: recovery codes
    Q_PROPERTY(int xl READ xl CONSTANT) // 17: section titles
    Q_PROPERTY(int xxl READ xxl CONSTANT) // 19: the header's name
    Q_PROPERTY(int xxxl READ xxxl CONSTANT) // 22: the code fields, the header avatar's initials
public:
    using QObject::QObject;
    static constexpr int xxs() { return 11; }
    static constexpr int xs() { return 12; }
    static constexpr int sm() { return 13; }
    static constexpr int md() { return 14; }
    static constexpr int lg() { return 15; }
    static constexpr int xl() { return 17; }
    static constexpr int xxl() { return 19; }
    static constexpr int xxxl() { return 22; }
};

// Theme.spacing.<step>: gaps, margins and paddings in logical pixels. The
// steps are a 4 px grid; xsPlus, smPlus and mdPlus are the half steps some
// screens are laid out with.
class ThemeSpacing : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int xxs READ xxs CONSTANT) // 2
    Q_PROPERTY(int xs READ xs CONSTANT) // 4
    Q_PROPERTY(int xsPlus READ xsPlus CONSTANT) // 6
    Q_PROPERTY(int sm READ sm CONSTANT) // 8
    Q_PROPERTY(int smPlus READ smPlus CONSTANT) // 10
    Q_PROPERTY(int md READ md CONSTANT) // 12
    Q_PROPERTY(int mdPlus READ mdPlus CONSTANT) // 14
    Q_PROPERTY(int lg READ lg CONSTANT) // 16
    Q_PROPERTY(int xl READ xl CONSTANT) // 20
    Q_PROPERTY(int xxl READ xxl CONSTANT) // 24
    Q_PROPERTY(int xxxl READ xxxl CONSTANT) // 32
public:
    using QObject::QObject;
    static constexpr int xxs() { return 2; }
    static constexpr int xs() { return 4; }
    static constexpr int xsPlus() { return 6; }
    static constexpr int sm() { return 8; }
    static constexpr int smPlus() { return 10; }
    static constexpr int md() { return 12; }
    static constexpr int mdPlus() { return 14; }
    static constexpr int lg() { return 16; }
    static constexpr int xl() { return 20; }
    static constexpr int xxl() { return 24; }
    static constexpr int xxxl() { return 32; }
};
