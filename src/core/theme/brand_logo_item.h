#pragma once

// BrandLogo (QML, module Veltrin.Theme): the mark painted from its vector
// geometry into a texture of the window's device pixels, so it stays sharp at
// any scale factor. Square by default: implicit size 1 × 1, callers set a size.

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class BrandLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BrandLogo(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
