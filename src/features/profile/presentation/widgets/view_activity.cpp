/*
 * Works out whether an item can be seen and keeps that answer current through signals. The work
 * runs in three layers: rewire() follows the target's window, watchOverlay() follows that window's
 * popup overlay, and recompute() derives the two flags. Each layer ends by calling the next, so a
 * change at any level refreshes what depends on it.
 */
#include "features/profile/presentation/widgets/view_activity.h"

namespace {

void dropAll(QList<QMetaObject::Connection> &connections) {
    for (const auto &connection : std::as_const(connections)) QObject::disconnect(connection);
    connections.clear();
}

} // namespace

ViewActivity::ViewActivity(QObject *parent) : QObject(parent) {}

void ViewActivity::setTarget(QQuickItem *target) {
    if (target == m_target) return;
    if (m_target) disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        connect(m_target, &QQuickItem::visibleChanged, this, &ViewActivity::recompute);
        connect(m_target, &QQuickItem::windowChanged, this, &ViewActivity::rewire);
        // QPointers to the target are already null when destroyed() is emitted, so rewire() finds
        // no target and lets go of the window.
        connect(m_target, &QObject::destroyed, this, &ViewActivity::rewire);
    }
    emit targetChanged();
    rewire();
}

void ViewActivity::rewire() {
    // Old connections go first; otherwise a move between windows would leave the former window
    // still triggering updates.
    dropAll(m_windowConnections);
    m_window = m_target ? m_target->window() : nullptr;
    if (m_window) {
        m_windowConnections << connect(m_window, &QWindow::visibilityChanged, this, &ViewActivity::recompute);
        // The overlay is made when the first popup opens; it joins the content
        // item while its constructor still runs, so it is looked for a turn later.
        m_windowConnections << connect(m_window->contentItem(), &QQuickItem::childrenChanged, this,
                                       &ViewActivity::watchOverlay, Qt::QueuedConnection);
    }
    watchOverlay();
}

void ViewActivity::watchOverlay() {
    m_overlay = nullptr;
    if (m_window)
        for (QQuickItem *child : m_window->contentItem()->childItems())
            if (child->inherits("QQuickOverlay")) m_overlay = child;
    // Each popup and scrim in the overlay: whether it lies over the target can
    // change with its place, size, visibility and opacity.
    dropAll(m_overlayConnections);
    if (m_overlay) {
        // A popup that joins or leaves rebuilds the whole list of connections, so new children are
        // watched as well.
        m_overlayConnections << connect(m_overlay, &QQuickItem::childrenChanged, this, &ViewActivity::watchOverlay);
        for (QQuickItem *child : m_overlay->childItems())
            for (auto signal : {&QQuickItem::visibleChanged, &QQuickItem::opacityChanged, &QQuickItem::xChanged,
                                &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
                m_overlayConnections << connect(child, signal, this, &ViewActivity::recompute);
    }
    recompute();
}

bool ViewActivity::overlayCovers() const {
    if (!m_overlay || !m_overlay->isVisible() || !m_target) return false;
    // Scene coordinates make items with different parents comparable. A target at (100, 100) of
    // 200 x 50 is covered by a scrim of 800 x 600 at the origin, but not by a popup 150 wide.
    const QRectF area = m_target->mapRectToScene(m_target->boundingRect());
    if (area.isEmpty()) return false;
    for (QQuickItem *child : m_overlay->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0) continue;
        // One child must cover the target alone; two that each hide half of it do not count.
        if (child->mapRectToScene(child->boundingRect()).contains(area)) return true;
    }
    return false;
}

void ViewActivity::recompute() {
    const bool shown = m_target && m_target->isVisible() && m_window && m_window->isVisible() &&
                       m_window->visibility() != QWindow::Minimized && m_window->visibility() != QWindow::Hidden;
    const bool covered = shown && overlayCovers();
    const bool active = shown && !covered;
    // One signal serves both flags, so a change of covered alone must emit too: a minimised window
    // restored with a dialog on top stays inactive but becomes covered.
    if (active == m_active && covered == m_covered) return;
    m_active = active;
    m_covered = covered;
    emit activeChanged();
}
