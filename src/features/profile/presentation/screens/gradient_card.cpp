/*
 * Paints a rounded gradient card into an image and shows it through a scene graph image node.
 * Setters, size changes and a new device pixel ratio mark the picture dirty and schedule an
 * update; updatePaintNode() then redraws it, or keeps the existing texture when nothing has
 * changed. A moved card therefore needs no repainting.
 */
#include "features/profile/presentation/screens/gradient_card.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

GradientCard::GradientCard(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void GradientCard::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius)) return;
    m_radius = radius;
    emit changed();
    repaint();
}

void GradientCard::setStartColor(const QColor &color) {
    if (color == m_start) return;
    m_start = color;
    emit changed();
    repaint();
}

void GradientCard::setEndColor(const QColor &color) {
    if (color == m_end) return;
    m_end = color;
    emit changed();
    repaint();
}

void GradientCard::repaint() {
    // Needed for colour and radius changes, which leave the pixel size as it was and would slip
    // past the size test in updatePaintNode().
    m_pictureDirty = true;
    update();
}

void GradientCard::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // a new size means a new picture, nothing more
    if (newGeometry.size() != oldGeometry.size()) repaint();
}

void GradientCard::itemChange(ItemChange change, const ItemChangeData &data) {
    QQuickItem::itemChange(change, data);
    // another screen's scale: the picture is drawn again at its pixels
    if (change == ItemDevicePixelRatioHasChanged) repaint();
}

void GradientCard::paint(QPainter *painter) const {
    const qreal w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    // The radius is capped at half the shorter side: a 100 by 40 card with radius 30 is drawn with
    // 20.
    const qreal r = std::clamp(m_radius, 0.0, std::min(w, h) / 2);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), r, r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}

QSGNode *GradientCard::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<QSGImageNode *>(old);
    QQuickWindow *view = window();
    const qreal dpr = view ? view->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a fractional edge still gets a pixel: width 100.5 at ratio 1.5 is 150.75,
    // hence 151.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (!view || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node || m_pictureDirty || node->texture()->textureSize() != pixels) {
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            paint(&painter);
        }
        // A new node with the new picture: a node that owns its texture drops
        // it with itself.
        delete node;
        node = view->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(view->createTextureFromImage(picture));
        node->setFiltering(QSGTexture::Nearest);
        m_pictureDirty = false;
    }
    // The rectangle comes from the whole pixels, not the item's width: 151 / 1.5 is about 100.67.
    // Using 100.5 would squeeze 151 texels into 150.75 pixels and break the one-to-one copy.
    node->setRect(QRectF(0, 0, pixels.width() / dpr, pixels.height() / dpr));
    return node;
}
