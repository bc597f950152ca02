/*
 * Holds the two constant palettes and blends palettes channel by channel. A blend flattens both
 * sides with values(), mixes the entries at the same index with lerpArgb and rebuilds a palette
 * with fromValues(), so those two functions must keep the same field order. The QVariant overload
 * checks the type and then hands over to the pointer overload.
 */
#include "core/theme/app_palette.h"

#include <algorithm>
#include <cmath>

const AppPalette AppPalette::light{0xFF0E1424, 0xFF1B2440, 0xFF4F5BD5, 0xFFF2A93B, 0xFFF7F8FC,
                                   0xFFFFFFFF, 0xFFE3E7F0, 0xFF111726, 0xFF5B6478, 0xFFE5484D};

const AppPalette AppPalette::dark{0xFF070B14, 0xFF121A2F, 0xFF8F98FF, 0xFFF2A93B, 0xFF0B1020,
                                  0xFF141B2E, 0xFF29324A, 0xFFF4F6FB, 0xFFAAB3C7, 0xFFFF6B70};

std::array<QRgb, 10> AppPalette::values() const {
    return {heroStart, heroEnd, primary, accent, background, surface, border, textPrimary, textMuted, danger};
}

AppPalette AppPalette::fromValues(const std::array<QRgb, 10> &v) {
    return AppPalette{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

namespace {
int lerpChannel(int a, int b, double t) {
    // A t outside 0..1 overshoots and is cut at the limit: 200 to 250 at t = 2 gives 300, returned
    // as 255.
    const double value = std::round(a + (b - a) * t);
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}
} // namespace

QRgb lerpArgb(QRgb from, QRgb to, double t) {
    return qRgba(lerpChannel(qRed(from), qRed(to), t), lerpChannel(qGreen(from), qGreen(to), t),
                 lerpChannel(qBlue(from), qBlue(to), t), lerpChannel(qAlpha(from), qAlpha(to), t));
}

AppPalette AppPalette::lerp(const AppPalette *other, double t) const {
    if (!other) return *this;
    const auto a = values();
    const auto b = other->values();
    std::array<QRgb, 10> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = lerpArgb(a[i], b[i], t);
    return fromValues(out);
}

AppPalette AppPalette::lerp(const QVariant &other, double t) const {
    // The type must match exactly; an empty variant also ends here.
    if (other.metaType() != QMetaType::fromType<AppPalette>()) return *this;
    const AppPalette palette = other.value<AppPalette>();
    return lerp(&palette, t);
}
