/*
 * Derives translucent tints from opaque colours.
 */
#include "core/theme/design_tokens.h"

QColor ThemeFixedColors::withAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgba(rgb);
    // Replaces rgb's own alpha, never multiplies it.
    c.setAlphaF(float(alpha));
    return c;
}
