#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Whether a view can be seen, for the clocks of its animations: the item and
// its ancestors visible (a page covered by another in a StackView is hidden),
// its window shown and not minimised, and no modal scrim or popup of the
// window's overlay lying over the whole item (a dialog or sheet on top).
//   ViewActivity { id: activity; target: someItem }
//   NumberAnimation { running: activity.active; loops: Animation.Infinite }
class ViewActivity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The parts of `active`, for views and tests that want to tell them apart.
    Q_PROPERTY(bool covered READ covered NOTIFY activeChanged)
public:
    explicit ViewActivity(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool active() const { return m_active; }
    bool covered() const { return m_covered; }

signals:
    void targetChanged();
    void activeChanged();

private:
    void rewire();
    void watchOverlay();
    void recompute();
    bool overlayCovers() const;

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    QList<QMetaObject::Connection> m_windowConnections;
    QList<QMetaObject::Connection> m_overlayConnections;
    bool m_active = false;
    bool m_covered = false;
};
