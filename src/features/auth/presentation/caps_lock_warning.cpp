#include "features/auth/presentation/caps_lock_warning.h"

#include "core/device/caps_lock.h"
#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"

CapsLockWarning::CapsLockWarning(ProviderContainer *container, QObject *parent)
    : QObject(parent), m_container(container) {}

CapsLockWarning::~CapsLockWarning() {
    if (m_watching) m_monitor->unwatch();
}

QString CapsLockWarning::message() { return QStringLiteral("A Caps Lock be van kapcsolva."); }

void CapsLockWarning::componentComplete() {
    if (!m_container) m_container = ViewContainer::forObject(this);
    follow();
}

void CapsLockWarning::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    emit activeChanged();
    follow();
}

void CapsLockWarning::follow() {
    if (!m_monitor && m_container) {
        m_monitor = m_container->readShared(capsLockMonitorProvider);
        connect(m_monitor.get(), &CapsLockMonitor::changed, this, &CapsLockWarning::update);
    }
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
    const QString text = m_watching && m_monitor->isOn() ? message() : QString();
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}
