#pragma once

// The VeltrinCRM mark, drawn from vector geometry: one drawing for the window
// (at the screen's device pixel ratio), the packaged PNG, the launcher icons
// and the scalable SVG icon, so none of them drifts from the others.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace brand {

// Reverse-DNS id of the application: desktop entry, icon and metainfo names.
QString applicationId();

// Paints the square mark into `target` (transparent around the tile).
void paintLogo(QPainter &painter, const QRectF &target);

// The mark as a `side` × `side` image of device pixels.
QImage logoImage(int side);

// The same geometry as an SVG document (120 × 120 user units).
QByteArray logoSvg();

// The installed launcher icons (hicolor), every size a launcher picks from.
inline constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
// The sizes the window icon offers. The X11 window icon carries every size in
// one property, painted when it is set; a 512 px one would hold 3 MB at once
// for a picture no task bar shows that large.
inline constexpr int windowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The installed theme icon when there is one, else the mark; either at the
// window icon's sizes only.
QIcon windowIcon();

} // namespace brand
