/*
 * Turns text into a QR picture in three steps that share no state. encodeModules gives one grey
 * pixel per module, place fits that module count onto the device pixel grid, and scaled enlarges
 * the small image by the modulePixels that place worked out. Failure passes along as a null image
 * or a zero modulePixels, not as an exception.
 */
#include "features/profile/presentation/widgets/qr_code.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qr {
namespace {

struct QrFree {
    void operator()(QRcode *code) const { QRcode_free(code); }
};
struct QrInputFree {
    void operator()(QRinput *input) const { QRinput_free(input); }
};
using QrPtr = std::unique_ptr<QRcode, QrFree>;

QrPtr encode(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        // The string encoder refuses empty text; an input without segments is a
        // valid version 1 symbol that scanners read as the empty text.
        std::unique_ptr<QRinput, QrInputFree> input(QRinput_new2(0, QR_ECLEVEL_L));
        if (!input) return nullptr;
        return QrPtr(QRcode_encodeInput(input.get()));
    }
    // The string encoder stops at the first NUL, so text containing one is passed with its length
    // instead.
    if (bytes.contains('\0'))
        return QrPtr(QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                       QR_ECLEVEL_L));
    // Version 0 lets the library pick the size; the final 1 keeps upper and lower case distinct.
    return QrPtr(QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

} // namespace

QImage encodeModules(const QString &text) {
    const QrPtr code = encode(text.toUtf8());
    if (!code) return {};
    const int n = code->width;
    QImage image(n, n, QImage::Format_Grayscale8);
    for (int y = 0; y < n; ++y) {
        uchar *line = image.scanLine(y);
        const unsigned char *row = code->data + std::size_t(y) * std::size_t(n);
        // Bit 0 of a module byte is its colour; the higher bits describe its role in the symbol
        // and are masked off.
        for (int x = 0; x < n; ++x) line[x] = (row[x] & 1) ? 0 : 255;
    }
    return image;
}

Placement place(int moduleCount, const QRectF &area, qreal dpr) {
    Placement p;
    if (moduleCount <= 0 || area.isEmpty() || dpr <= 0) return p;
    // the whole device pixels inside the area; a hair of tolerance so that
    // 10 × 1.2 does not lose a pixel to rounding
    const int left = int(std::ceil(area.left() * dpr - 1e-6));
    const int top = int(std::ceil(area.top() * dpr - 1e-6));
    const int width = int(std::floor(area.right() * dpr + 1e-6)) - left;
    const int height = int(std::floor(area.bottom() * dpr + 1e-6)) - top;
    // Integer division rounds down: 200 pixels for 33 modules give 6 each, a side of 198 and a
    // margin of 1. An area with too few pixels still gets 1 per module, so the target then reaches
    // beyond it.
    p.modulePixels = std::max(1, std::min(width, height) / moduleCount);
    const int side = p.modulePixels * moduleCount;
    const int x = left + (width - side) / 2;
    const int y = top + (height - side) / 2;
    p.target = QRectF(x / dpr, y / dpr, side / dpr, side / dpr);
    return p;
}

QImage scaled(const QImage &modules, int modulePixels, qreal dpr) {
    if (modules.isNull() || modulePixels <= 0) return {};
    // Fast transformation repeats pixels without blending, which keeps module edges hard.
    QImage image = modules.scaled(modules.width() * modulePixels, modules.height() * modulePixels,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(dpr);
    return image;
}

} // namespace qr
