/*
 * Derives the warning text from the active flag and the monitor's state. Both setters end in
 * follow(), which starts or ends the watch and then calls update(); the monitor's changed signal
 * goes to update() directly.
 */
#include "features/auth/presentation/caps_lock_warning.h"

#include "core/device/caps_lock.h"

CapsLockWarning::CapsLockWarning(QObject *parent) : QObject(parent) {}

CapsLockWarning::~CapsLockWarning() {
    if (m_watching && m_monitor) m_monitor->unwatch();
}

QString CapsLockWarning::message() { return QStringLiteral("A Caps Lock be van kapcsolva."); }

void CapsLockWarning::setMonitor(CapsLockMonitor *monitor) {
    if (monitor == m_monitor) return;
    if (m_monitor) {
        if (m_watching) m_monitor->unwatch();
        disconnect(m_monitor, nullptr, this, nullptr);
    }
    // The old monitor's watch has ended, so follow() must see none in order to start one on the
    // new monitor.
    m_watching = false;
    m_monitor = monitor;
    if (m_monitor) connect(m_monitor, &CapsLockMonitor::changed, this, &CapsLockWarning::update);
    emit monitorChanged();
    follow();
}

void CapsLockWarning::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    emit activeChanged();
    follow();
}

void CapsLockWarning::follow() {
    // Acting only on a difference keeps watch() and unwatch() paired when follow() runs again.
    if (m_monitor && m_active != m_watching) {
        m_watching = m_active;
        // watch() reads the lock at once, so the line is right on focus.
        if (m_watching)
            m_monitor->watch();
        else
            m_monitor->unwatch();
    }
    update();
}

void CapsLockWarning::update() {
    const QString text = m_watching && m_monitor && m_monitor->isOn() ? message() : QString();
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}
