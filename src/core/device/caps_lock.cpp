/*
 * Reports whether Caps Lock is on, asking the platform only at the start of a watch, on events
 * during one, or when refresh() is called. The first watch() puts the monitor on the application
 * as an event filter; key and activation events then lead to refresh(), which emits changed() only
 * when the answer differs. The last unwatch() takes the filter off, so each watch() needs one
 * matching unwatch().
 */
#include "core/device/caps_lock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

// Each reads the platform's own state; defined in xkb_caps_lock.cpp and
// apple_caps_lock.cpp, apart from this file because of their headers' macros.
#if defined(Q_OS_APPLE)
std::optional<bool> readAppleCapsLock();
#elif defined(VELTRIN_HAVE_XKB)
std::optional<bool> readXkbCapsLock();
#endif

namespace {

class PlatformCapsLockSource : public CapsLockSource {
public:
    std::optional<bool> capsLockOn() override {
#if defined(Q_OS_APPLE)
        return readAppleCapsLock();
#elif defined(VELTRIN_HAVE_XKB)
        return readXkbCapsLock();
#else
        return std::nullopt;
#endif
    }
};

} // namespace

std::unique_ptr<CapsLockSource> createPlatformCapsLockSource() { return std::make_unique<PlatformCapsLockSource>(); }

CapsLockMonitor::CapsLockMonitor(std::unique_ptr<CapsLockSource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source)) {}

CapsLockMonitor::~CapsLockMonitor() {
    if (m_watchers > 0 && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void CapsLockMonitor::watch() {
    // Only the step from 0 to 1 installs the filter, while refresh() runs for later watchers too.
    if (m_watchers++ == 0 && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    refresh();
}

void CapsLockMonitor::unwatch() {
    if (m_watchers == 0) return;
    if (--m_watchers == 0 && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void CapsLockMonitor::refresh() {
    const bool on = m_source && m_source->capsLockOn().value_or(false);
    if (on == m_on) return;
    // Stored before the signal, so a slot that calls isOn() gets the new state.
    m_on = on;
    emit changed();
}

bool CapsLockMonitor::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event is handed on from the window to the item under focus:
        // read once, at the window.
        if (watched->isWindowType()) refresh();
        break;
    case QEvent::ApplicationStateChange: refresh(); break;
    default: break;
    }
    // The event is only observed: returning true would keep it from its receiver.
    return false;
}

const Provider<CapsLockMonitor> capsLockMonitorProvider("capsLockMonitorProvider", [](ProviderContainer &) {
    return std::make_shared<CapsLockMonitor>(createPlatformCapsLockSource());
});
