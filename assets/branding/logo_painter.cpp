// Draws the VeltrinCRM mark: a rounded indigo tile with a white "V" whose right
// arm rises like a growth line, ending in an amber node. Paths only (no fonts),
// so the picture is the same on every machine. Run at build time; the PNG is a
// generated resource, not a checked-in binary.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Four times the largest size on screen (104 logical px), so HiDPI stays sharp.
    constexpr int size = 416;
    constexpr double unit = size / 120.0;

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(unit, unit);

    // Tile: light enough to stand out on the dark page, deep enough for white on top.
    QLinearGradient fill(QPointF(8, 6), QPointF(112, 114));
    fill.setColorAt(0.0, QColor(0x7A, 0x85, 0xF5));
    fill.setColorAt(0.55, QColor(0x4F, 0x5B, 0xD5));
    fill.setColorAt(1.0, QColor(0x2F, 0x3A, 0xA6));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(4, 4, 112, 112), 30, 30);
    p.fillPath(tile, fill);

    // A soft highlight along the top keeps the tile from looking flat.
    QLinearGradient shine(QPointF(0, 4), QPointF(0, 60));
    shine.setColorAt(0.0, QColor(255, 255, 255, 60));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillPath(tile, shine);

    // The V: strokes thick enough to survive 36 px (about 4 device pixels there).
    QPainterPath v;
    v.moveTo(31, 40);
    v.lineTo(55, 86);
    v.lineTo(83, 36);
    QPen pen(Qt::white, 15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(v, pen);

    // The amber node at the top of the rising arm.
    p.setPen(QPen(QColor(0x2F, 0x3A, 0xA6), 3.5));
    p.setBrush(QColor(0xF2, 0xA9, 0x3B));
    p.drawEllipse(QPointF(88.5, 27.5), 11, 11);
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
