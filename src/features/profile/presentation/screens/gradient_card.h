#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// A rounded rectangle filled with a linear gradient from its top-left corner
// to its bottom-right corner. Drawn into a picture once per size, scale and
// colours; what moves over it then costs only the picture being put back
// where it passed. The picture is shown pixel for pixel, unfiltered: the
// software renderer splits a filtered copy across worker threads in every
// frame, which cost more than the copy itself.
class GradientCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)
public:
    explicit GradientCard(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);

    // The card at the item's size, in the painter's coordinates.
    void paint(QPainter *painter) const;

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void repaint();

    qreal m_radius = 0;
    QColor m_start;
    QColor m_end;
    bool m_pictureDirty = true;
};
