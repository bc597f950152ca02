#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

// Encoding of the QR code, apart from any view: level L, the smallest version
// that holds the text.
namespace qr {

// One pixel per module, black on white, without a quiet zone. A null image when
// the encoder refuses the text (longer than the largest version holds).
QImage encodeModules(const QString &text);

// Where the modules go inside `area` (logical pixels) on a display with device
// pixel ratio `dpr`: every module is a whole number of device pixels, the code
// is centred and starts on a device pixel.
struct Placement {
    int modulePixels = 0; // device pixels per module
    QRectF target; // logical rectangle of the modules
};
Placement place(int moduleCount, const QRectF &area, qreal dpr);

// The modules at `modulePixels` device pixels each, with `dpr` set, so that
// drawing it at a device-pixel-aligned point copies it pixel for pixel.
QImage scaled(const QImage &modules, int modulePixels, qreal dpr);

} // namespace qr
