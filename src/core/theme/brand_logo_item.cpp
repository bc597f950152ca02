/*
 * A Qt Quick item that paints the shared mark in the largest centred square that fits, leaving
 * empty bands in a non-square item.
 */
#include "core/theme/brand_logo_item.h"

#include "core/theme/brand_logo_art.h"

#include <QPainter>

BrandLogo::BrandLogo(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setImplicitSize(1, 1);
    setAntialiasing(true);
    // Decorative: the text beside it carries the name.
    setFlag(ItemHasContents);
}

void BrandLogo::paint(QPainter *painter) {
    const qreal side = std::min(width(), height());
    brand::paintLogo(*painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}
