/*
 * Draws the code through the scene graph from two cached images: a text change renews the module
 * image, and painting renews the enlarged one when the module size or pixel ratio differs.
 * Property, geometry, window and ancestor changes merely call update(); updatePaintNode then
 * computes the placement afresh. m_imageGeneration counts the enlarged images, which tells the
 * node when its texture is out of date.
 */
#include "features/profile/presentation/widgets/qr_code_view.h"

#include "features/profile/presentation/widgets/qr_code.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

#include <cmath>

namespace {

// The node tree: a white rectangle over the whole item, the modules on top.
struct QrNode : QSGNode {
    QSGRectangleNode *background = nullptr;
    // Null while there is no code to draw. As a child node it is freed with the tree.
    QSGImageNode *modules = nullptr;
    // The m_imageGeneration its texture was made from; 0 means no texture yet, since the counter
    // is raised before the first one.
    quint64 generation = 0;
};

} // namespace

QrCodeView::QrCodeView(QQuickItem *parent) : QQuickItem(parent) {
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
    setImplicitSize(180, 180);
    // setText returns early for an unchanged text, so the code of the initial empty text has to be
    // made here.
    m_modules = qr::encodeModules(m_text);
}

void QrCodeView::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    m_modules = qr::encodeModules(m_text);
    // A new text can have the same module size and pixel ratio as the old one; dropping the image
    // makes the next paint rebuild it anyway.
    m_scaled = QImage();
    emit textChanged();
    update();
}

void QrCodeView::setQuietZone(qreal quietZone) {
    if (qFuzzyCompare(quietZone, m_quietZone)) return;
    m_quietZone = quietZone;
    emit quietZoneChanged();
    update();
}

void QrCodeView::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged || change == ItemSceneChange) followAncestors();
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) update();
}

void QrCodeView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

// Listens to the whole parent chain, as a move of any ancestor shifts the item without changing
// its own geometry. A new parent anywhere above runs this again, which first drops the connections
// to the former ancestors.
void QrCodeView::followAncestors() {
    for (const auto &connection : std::as_const(m_ancestorConnections)) disconnect(connection);
    m_ancestorConnections.clear();
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        m_ancestorConnections << connect(item, &QQuickItem::xChanged, this, &QQuickItem::update)
                              << connect(item, &QQuickItem::yChanged, this, &QQuickItem::update)
                              << connect(item, &QQuickItem::scaleChanged, this, &QQuickItem::update)
                              << connect(item, &QQuickItem::parentChanged, this, &QrCodeView::followAncestors);
    }
}

QSGNode *QrCodeView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    QQuickWindow *win = window();
    // Returning null leaves the item without a node, so the old tree has to be deleted here.
    if (!win || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QrNode *>(old);
    if (!node) {
        node = new QrNode;
        node->background = win->createRectangleNode();
        node->background->setColor(Qt::white);
        node->appendChildNode(node->background);
    }
    node->background->setRect(boundingRect());

    const qreal dpr = win->effectiveDevicePixelRatio();
    // The area for the modules, in device pixels of the window, so that the code
    // starts on a whole device pixel even where the item itself does not.
    const QPointF origin = mapToScene(QPointF(0, 0));
    const QRectF area(origin.x() + m_quietZone, origin.y() + m_quietZone, width() - 2 * m_quietZone,
                      height() - 2 * m_quietZone);
    const qr::Placement placement = qr::place(m_modules.width(), area, dpr);
    if (m_modules.isNull() || placement.modulePixels <= 0) {
        // The code can vanish later, for instance when the quiet zone takes up the whole item; the
        // white background stays.
        if (node->modules) {
            node->removeChildNode(node->modules);
            delete node->modules;
            node->modules = nullptr;
        }
        return node;
    }
    if (m_scaled.isNull() || m_scaledModulePixels != placement.modulePixels || m_scaledDpr != dpr) {
        m_scaled = qr::scaled(m_modules, placement.modulePixels, dpr);
        m_scaledModulePixels = placement.modulePixels;
        m_scaledDpr = dpr;
        ++m_imageGeneration;
    }
    if (!node->modules) {
        node->modules = win->createImageNode();
        node->modules->setFiltering(QSGTexture::Nearest);
        // The node then frees the previous texture at each setTexture and the last one when it is
        // deleted.
        node->modules->setOwnsTexture(true);
        node->appendChildNode(node->modules);
        // A node made anew has no texture even if m_scaled is still valid; 0 differs from the
        // counter and forces the upload below.
        node->generation = 0;
    }
    if (node->generation != m_imageGeneration) {
        node->modules->setTexture(win->createTextureFromImage(m_scaled));
        node->generation = m_imageGeneration;
    }
    // The placement is in scene coordinates, the node draws in the item's. With an origin x of
    // 100.3 and a target x of 112 the rectangle starts at 11.7, which lands on 112 again.
    node->modules->setRect(placement.target.translated(-origin));
    return node;
}
