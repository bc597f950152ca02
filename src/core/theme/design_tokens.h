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
    // 12.5: a session's address and last-seen line. A fractional size: QFont
    // resolves it to a whole pixel size, so FineText draws it.
    Q_PROPERTY(qreal xsPlus READ xsPlus CONSTANT)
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
    static constexpr qreal xsPlus() { return 12.5; }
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
    Q_PROPERTY(int xxxxl READ xxxxl CONSTANT) // 40: above and below the signed-out screens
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
    static constexpr int xxxxl() { return 40; }
};

// Theme.shape.<step>: corner radii, smallest to largest.
class ThemeShape : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int xxs READ xxs CONSTANT) // 2: the sheet's grab handle
    Q_PROPERTY(int xs READ xs CONSTANT) // 6: the current-device badge, swatches
    Q_PROPERTY(int sm READ sm CONSTANT) // 8: press highlights of rows and the theme selector
    Q_PROPERTY(int smPlus READ smPlus CONSTANT) // 10: the error banner
    Q_PROPERTY(int md READ md CONSTANT) // 12: info boxes, the QR tile, the codes box, inputs, menus
    Q_PROPERTY(int lg READ lg CONSTANT) // 16: profile cards and the header card
    Q_PROPERTY(int xl READ xl CONSTANT) // 28: dialogs and sheets
public:
    using QObject::QObject;
    static constexpr int xxs() { return 2; }
    static constexpr int xs() { return 6; }
    static constexpr int sm() { return 8; }
    static constexpr int smPlus() { return 10; }
    static constexpr int md() { return 12; }
    static constexpr int lg() { return 16; }
    static constexpr int xl() { return 28; }
};

// Theme.stroke.<name>: line widths.
class ThemeStroke : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int hairline READ hairline CONSTANT) // 1: dividers, card and tile borders
    Q_PROPERTY(int ring READ ring CONSTANT) // 2: the camera badge's ring
    Q_PROPERTY(qreal spinner READ spinner CONSTANT) // 2.4: the busy button's and the splash's rings
public:
    using QObject::QObject;
    static constexpr int hairline() { return 1; }
    static constexpr int ring() { return 2; }
    static constexpr qreal spinner() { return 2.4; }
};

// Theme.sizes.<name>: fixed component sizes in logical pixels.
class ThemeSizes : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // icons
    Q_PROPERTY(int iconXs READ iconXs CONSTANT) // 13: the camera badge
    Q_PROPERTY(int iconSm READ iconSm CONSTANT) // 18: icons inside text buttons
    Q_PROPERTY(int icon READ icon CONSTANT) // 20: row and card icons, the small icon buttons
    Q_PROPERTY(int iconMd READ iconMd CONSTANT) // 24: the default icon
    Q_PROPERTY(int iconLg READ iconLg CONSTANT) // 48: the profile's error state
    Q_PROPERTY(int iconXl READ iconXl CONSTANT) // 64: the home screen's check mark
    // avatars, marks and touch targets
    Q_PROPERTY(int avatar READ avatar CONSTANT) // 64: the profile header's avatar
    Q_PROPERTY(int avatarSm READ avatarSm CONSTANT) // 30: the app bar's avatar (radius 15)
    // 28: the camera badge on the header's avatar: a 13 px icon, 5 px around it,
    // a 2 px ring and one pixel more (a circle of odd size drew seams while scaled)
    Q_PROPERTY(int avatarBadge READ avatarBadge CONSTANT)
    Q_PROPERTY(int touchTarget READ touchTarget CONSTANT) // 40: icon buttons, the theme selector
    Q_PROPERTY(int touchTargetCompact READ touchTargetCompact CONSTANT) // 36: icon buttons in a card head
    Q_PROPERTY(int brandLogo READ brandLogo CONSTANT) // 36: the logo beside the product name
    Q_PROPERTY(int splashLogo READ splashLogo CONSTANT) // 104
    Q_PROPERTY(int qrCode READ qrCode CONSTANT) // 180: the QR code's side
    // progress rings
    Q_PROPERTY(int spinnerXs READ spinnerXs CONSTANT) // 22: the busy button
    Q_PROPERTY(int spinnerSm READ spinnerSm CONSTANT) // 26: the splash screen
    Q_PROPERTY(int spinnerMd READ spinnerMd CONSTANT) // 32: a card's first load
    Q_PROPERTY(int spinnerLg READ spinnerLg CONSTANT) // 36: a dialog's first load
    Q_PROPERTY(int spinnerXl READ spinnerXl CONSTANT) // 40: a page's first load
    // the sheet's grab handle and a card's scroll bar
    Q_PROPERTY(int handleWidth READ handleWidth CONSTANT) // 40
    Q_PROPERTY(int handleHeight READ handleHeight CONSTANT) // 4
    Q_PROPERTY(int scrollBar READ scrollBar CONSTANT) // 12: the bar's width
    Q_PROPERTY(int scrollThumb READ scrollThumb CONSTANT) // 6: its thumb
    // widths of content
    Q_PROPERTY(int formWidth READ formWidth CONSTANT) // 320: a field's natural width
    Q_PROPERTY(int cardWidth READ cardWidth CONSTANT) // 360: a profile card's and row's natural width
    Q_PROPERTY(int dialogMaxWidth READ dialogMaxWidth CONSTANT) // 380
    Q_PROPERTY(int authMaxWidth READ authMaxWidth CONSTANT) // 420: the signed-out screens' column
    Q_PROPERTY(int contentMaxWidth READ contentMaxWidth CONSTANT) // 720: the profile's column
    // the window
    Q_PROPERTY(int windowWidth READ windowWidth CONSTANT) // 1280
    Q_PROPERTY(int windowHeight READ windowHeight CONSTANT) // 800
    Q_PROPERTY(int windowMinWidth READ windowMinWidth CONSTANT) // 320
    Q_PROPERTY(int windowMinHeight READ windowMinHeight CONSTANT) // 480
public:
    using QObject::QObject;
    static constexpr int iconXs() { return 13; }
    static constexpr int iconSm() { return 18; }
    static constexpr int icon() { return 20; }
    static constexpr int iconMd() { return 24; }
    static constexpr int iconLg() { return 48; }
    static constexpr int iconXl() { return 64; }
    static constexpr int avatar() { return 64; }
    static constexpr int avatarSm() { return 30; }
    static constexpr int avatarBadge() { return 28; }
    static constexpr int touchTarget() { return 40; }
    static constexpr int touchTargetCompact() { return 36; }
    static constexpr int brandLogo() { return 36; }
    static constexpr int splashLogo() { return 104; }
    static constexpr int qrCode() { return 180; }
    static constexpr int spinnerXs() { return 22; }
    static constexpr int spinnerSm() { return 26; }
    static constexpr int spinnerMd() { return 32; }
    static constexpr int spinnerLg() { return 36; }
    static constexpr int spinnerXl() { return 40; }
    static constexpr int handleWidth() { return 40; }
    static constexpr int handleHeight() { return 4; }
    static constexpr int scrollBar() { return 12; }
    static constexpr int scrollThumb() { return 6; }
    static constexpr int formWidth() { return 320; }
    static constexpr int cardWidth() { return 360; }
    static constexpr int dialogMaxWidth() { return 380; }
    static constexpr int authMaxWidth() { return 420; }
    static constexpr int contentMaxWidth() { return 720; }
    static constexpr int windowWidth() { return 1280; }
    static constexpr int windowHeight() { return 800; }
    static constexpr int windowMinWidth() { return 320; }
    static constexpr int windowMinHeight() { return 480; }
};
