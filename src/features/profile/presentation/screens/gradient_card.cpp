#include "features/profile/presentation/screens/gradient_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GradientCard::GradientCard(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // a new size means a new picture, nothing more
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void GradientCard::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius)) return;
    m_radius = radius;
    emit changed();
    update();
}

void GradientCard::setStartColor(const QColor &color) {
    if (color == m_start) return;
    m_start = color;
    emit changed();
    update();
}

void GradientCard::setEndColor(const QColor &color) {
    if (color == m_end) return;
    m_end = color;
    emit changed();
    update();
}

void GradientCard::paint(QPainter *painter) {
    const qreal w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const qreal r = std::clamp(m_radius, 0.0, std::min(w, h) / 2);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), r, r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}
