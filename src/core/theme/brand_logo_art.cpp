/*
 * Draws the application mark from one set of geometry constants, through QPainter in paintLogo()
 * and as SVG text in logoSvg(). logoImage() wraps paintLogo() for a fixed pixel size, and the
 * window icon engine uses both when the icon theme has no matching icon. The two drawings share
 * their constants but not their drawing steps, so a shape added to one must be added to the other
 * in the same stacking order.
 */
#include "core/theme/brand_logo_art.h"

#include <QColor>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <utility>

namespace brand {
namespace {

// Geometry in a 120 × 120 unit square: a rounded indigo tile with a white "V"
// whose right arm rises like a growth line, ending in an amber node.
constexpr double unitSide = 120;
// Leaves a margin of 4 units on every side, as 4 + 112 = 116 of 120.
constexpr QRectF tileRect{4, 4, 112, 112};
constexpr double tileRadius = 30;
constexpr QPointF fillFrom{8, 6}, fillTo{112, 114};
// One gradient stop: `at` is the position along the gradient from 0 to 1.
struct Stop {
    double at;
    QRgb rgb;
};
constexpr Stop fillStops[] = {{0.0, 0xFF7A85F5}, {0.55, 0xFF4F5BD5}, {1.0, 0xFF2F3AA6}};
// A soft highlight along the top keeps the tile from looking flat.
constexpr QPointF shineFrom{0, 4}, shineTo{0, 60};
// On the 0..255 scale. QColor takes it as it is, while the SVG needs a fraction and writes 60 /
// 255 = 0.235294.
constexpr int shineAlpha = 60;
// Strokes thick enough to survive 16 px.
constexpr QPointF vPoints[] = {{31, 40}, {55, 86}, {83, 36}};
constexpr double vStroke = 15;
// Placed a little beyond the last point of the V, at (83, 36). The distance is about 10.1, less
// than the radius of 11, so the arm ends under the disc.
constexpr QPointF nodeCentre{88.5, 27.5};
constexpr double nodeRadius = 11;
constexpr double nodeRing = 3.5;
constexpr QRgb nodeFill = 0xFFF2A93B;
constexpr QRgb nodeRingColour = 0xFF2F3AA6;

// Gives the "#rrggbb" form, which drops the alpha; the colours passed in are opaque.
QString hex(QRgb rgb) { return QColor::fromRgb(rgb).name(QColor::HexRgb); }
// QByteArray::number ignores the user's locale, so the SVG gets a decimal point everywhere. The
// 'g' format omits trailing zeros: 120 becomes "120" and 88.5 stays "88.5".
QByteArray num(double v) { return QByteArray::number(v, 'g', 6); }

} // namespace

// QStringLiteral works at compile time, so VELTRIN_APP_ID must be defined as a string literal.
QString applicationId() { return QStringLiteral(VELTRIN_APP_ID); }

void paintLogo(QPainter &p, const QRectF &target) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Translation comes before scaling so that the offset is not scaled itself. For a 48 px target
    // at x = 10 the factor is 0.4, and the tile's left edge at 4 units lands on 10 + 1.6 = 11.6.
    p.translate(target.topLeft());
    // Width and height scale separately, so a target that is not square stretches the mark.
    // Callers pass a square to keep its shape.
    p.scale(target.width() / unitSide, target.height() / unitSide);

    QLinearGradient fill(fillFrom, fillTo);
    for (const Stop &s : fillStops) fill.setColorAt(s.at, QColor::fromRgb(s.rgb));
    QPainterPath tile;
    tile.addRoundedRect(tileRect, tileRadius, tileRadius);
    p.fillPath(tile, fill);

    QLinearGradient shine(shineFrom, shineTo);
    shine.setColorAt(0.0, QColor(255, 255, 255, shineAlpha));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    // Fills the same path a second time, over the gradient. The white fades out at y = 60 and the
    // gradient stays transparent below that.
    p.fillPath(tile, shine);

    QPainterPath v;
    v.moveTo(vPoints[0]);
    // moveTo has used point 0, so the lines start at 1. The path stays open, and its round caps
    // reach 7.5 units past both ends.
    for (std::size_t i = 1; i < std::size(vPoints); ++i) v.lineTo(vPoints[i]);
    p.strokePath(v, QPen(Qt::white, vStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Drawn last to cover the end of the arm. The pen is centred on the circle's edge, so the ring
    // reaches 11 + 1.75 = 12.75 units from the centre.
    p.setPen(QPen(QColor::fromRgb(nodeRingColour), nodeRing));
    p.setBrush(QColor::fromRgb(nodeFill));
    p.drawEllipse(nodeCentre, nodeRadius, nodeRadius);
    // Gives the caller its own transform, pen, brush and render hints back.
    p.restore();
}

QImage logoImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the area around the tile is not painted, so it has to
    // be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintLogo(p, QRectF(0, 0, side, side));
    // Painting must be finished before the image is handed out, since the painter still refers to
    // it.
    p.end();
    return image;
}

QByteArray logoSvg() {
    QByteArray stops;
    for (const Stop &s : fillStops)
        stops += "      <stop offset=\"" + num(s.at) + "\" stop-color=\"" + hex(s.rgb).toLatin1() + "\"/>\n";
    QByteArray points;
    // Builds "31,40 55,86 83,36", with a space before every pair but the first.
    for (const QPointF &pt : vPoints) points += (points.isEmpty() ? "" : " ") + num(pt.x()) + "," + num(pt.y());
    // Shared by the two rect elements, which repeat the two fills of paintLogo(). SVG uses rx for
    // the vertical radius too when ry is absent.
    const QByteArray rect = "x=\"" + num(tileRect.x()) + "\" y=\"" + num(tileRect.y()) + "\" width=\"" +
                            num(tileRect.width()) + "\" height=\"" + num(tileRect.height()) + "\" rx=\"" +
                            num(tileRadius) + "\"";
    // Elements are written back to front, as SVG paints them in document order. userSpaceOnUse
    // makes the gradient coordinates count in the 120-unit square, like those given to
    // QLinearGradient.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(unitSide) + "\" height=\"" + num(unitSide) + "\" viewBox=\"0 0 " + num(unitSide) + " " + num(unitSide) +
           "\">\n"
           "  <defs>\n"
           "    <linearGradient id=\"fill\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
           num(fillFrom.x()) + "\" y1=\"" + num(fillFrom.y()) + "\" x2=\"" + num(fillTo.x()) + "\" y2=\"" +
           num(fillTo.y()) + "\">\n" + stops +
           "    </linearGradient>\n"
           "    <linearGradient id=\"shine\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
           num(shineFrom.x()) + "\" y1=\"" + num(shineFrom.y()) + "\" x2=\"" + num(shineTo.x()) + "\" y2=\"" +
           num(shineTo.y()) +
           "\">\n"
           "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"" +
           num(shineAlpha / 255.0) +
           "\"/>\n"
           "      <stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>\n"
           "    </linearGradient>\n"
           "  </defs>\n"
           "  <rect " +
           rect +
           " fill=\"url(#fill)\"/>\n"
           "  <rect " +
           rect +
           " fill=\"url(#shine)\"/>\n"
           "  <polyline points=\"" +
           points + "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" + num(vStroke) +
           "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
           "  <circle cx=\"" +
           num(nodeCentre.x()) + "\" cy=\"" + num(nodeCentre.y()) + "\" r=\"" + num(nodeRadius) + "\" fill=\"" +
           hex(nodeFill).toLatin1() + "\" stroke=\"" + hex(nodeRingColour).toLatin1() + "\" stroke-width=\"" +
           num(nodeRing) +
           "\"/>\n"
           "</svg>\n";
}

namespace {
// The installed theme icon, or the mark painted, at the window icon's sizes
// only: the theme offers up to 512 px, and every size offered is converted and
// sent to the window system when the icon is set.
class WindowIconEngine : public QIconEngine {
public:
    explicit WindowIconEngine(QIcon themed) : m_themed(std::move(themed)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
        if (!m_themed.isNull()) {
            m_themed.paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        // Takes the largest centred square: a 40 × 24 rectangle gives side 24, moved 8 px to the
        // right.
        const int side = std::min(rect.width(), rect.height());
        paintLogo(*painter,
                  QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        if (!m_themed.isNull()) return m_themed.pixmap(size, mode, state);
        // The result is square with the shorter side, so it can be smaller than the size asked
        // for.
        return QPixmap::fromImage(logoImage(std::min(size.width(), size.height())));
    }
    // Mode and state make no difference, and the list is the same with or without a theme icon.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : windowIconSizes) sizes.append(QSize(side, side));
        return sizes;
    }
    // QIcon owns the engine it gets from here. The copy holds the same themed icon, so it takes
    // the same branch in paint() and pixmap().
    QIconEngine *clone() const override { return new WindowIconEngine(m_themed); }

private:
    QIcon m_themed;
};
} // namespace

// A theme without the icon gives a null icon: the engine paints the mark then.
QIcon windowIcon() { return QIcon(new WindowIconEngine(QIcon::fromTheme(applicationId()))); }

} // namespace brand
