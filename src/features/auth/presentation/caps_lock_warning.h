#pragma once

#include "core/device/caps_lock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The supporting line of a secret field while it has the focus and the Caps
// Lock is on. The field shows its error line instead when it has one. Where
// the lock cannot be read, the line stays empty.
//
// The field sets the monitor it watches (`monitor: AuthServices.capsLock`).
class CapsLockWarning : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CapsLockMonitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged REQUIRED)
    // A secret field with the keyboard focus: the lock is watched only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // "A Caps Lock be van kapcsolva." while active and the lock is on, else empty.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit CapsLockWarning(QObject *parent = nullptr);
    ~CapsLockWarning() override;

    static QString message();

    bool active() const { return m_active; }
    void setActive(bool active);
    QString text() const { return m_text; }

    CapsLockMonitor *monitor() const { return m_monitor.get(); }
    void setMonitor(CapsLockMonitor *monitor);

signals:
    void monitorChanged();
    void activeChanged();
    void textChanged();

private:
    void follow();
    void update();

    // The container's, living as long as every view: a watch can always be ended.
    QPointer<CapsLockMonitor> m_monitor;
    bool m_active = false;
    bool m_watching = false;
    QString m_text;
};
