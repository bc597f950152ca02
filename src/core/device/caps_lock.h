#pragma once

#include "core/utils/provider_container.h"

#include <QObject>

#include <memory>
#include <optional>

// Where the state of the Caps Lock comes from. No value when the platform
// cannot tell (no X server, Wayland, a source that failed): the warning is
// then never shown.
class CapsLockSource {
public:
    virtual ~CapsLockSource() = default;
    virtual std::optional<bool> capsLockOn() = 0;
};

// XKB of the X server Qt talks to, macOS's event source, or a source that
// never knows.
std::unique_ptr<CapsLockSource> createPlatformCapsLockSource();

// The lock as the views see it. It reads the source only while somebody
// watches (a secret field with the focus): at the start of a watch, and then
// on every key press and release and when the application becomes active
// again, so a lock changed in another window shows on return.
class CapsLockMonitor : public QObject {
    Q_OBJECT
public:
    explicit CapsLockMonitor(std::unique_ptr<CapsLockSource> source, QObject *parent = nullptr);
    ~CapsLockMonitor() override;

    // Known to be on. An unknown state counts as off.
    bool isOn() const { return m_on; }
    bool watched() const { return m_watchers > 0; }

    void watch();
    void unwatch();
    // Reads the source now.
    void refresh();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<CapsLockSource> m_source;
    int m_watchers = 0;
    bool m_on = false;
};

extern const Provider<CapsLockMonitor> capsLockMonitorProvider;
