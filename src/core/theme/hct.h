#pragma once

#include <QRgb>

// The HCT colour space (CAM16 hue and chroma, L* tone) and the colour science
// it needs. Numerics follow the published Material colour system, so that a
// given hue/chroma/tone lands on the same sRGB value bit for bit.
namespace hct {

// sRGB channel 0..255 to linear 0..100, and back (rounded, clamped).
double linearized(int rgbComponent);
int delinearized(double rgbComponent);
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);
double sanitizeDegrees(double degrees);

// CAM16 under the default viewing conditions (D65, 200/pi * Y(50) cd/m2,
// L* 50 background, average surround).
struct Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;

    static Cam16 fromArgb(QRgb argb);
};

// Finds the sRGB colour with the given hue and chroma at the tone, reducing the
// chroma when it does not fit in gamut.
QRgb solveToArgb(double hue, double chroma, double tone);

class Hct {
public:
    static Hct from(double hue, double chroma, double tone) { return Hct(solveToArgb(hue, chroma, tone)); }
    static Hct fromArgb(QRgb argb) { return Hct(argb); }

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    QRgb toArgb() const { return m_argb; }

private:
    explicit Hct(QRgb argb);
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    QRgb m_argb = 0;
};

} // namespace hct
