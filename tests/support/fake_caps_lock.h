#pragma once

// A Caps Lock whose state the test sets; the tests' containers use it instead
// of the platform's.

#include "core/device/caps_lock.h"

#include <memory>
#include <optional>

struct FakeCapsLockState {
    std::optional<bool> on; // no value: the platform cannot tell
    int reads = 0;
};

class FakeCapsLockSource : public CapsLockSource {
public:
    explicit FakeCapsLockSource(std::shared_ptr<FakeCapsLockState> state) : m_state(std::move(state)) {}
    std::optional<bool> capsLockOn() override {
        ++m_state->reads;
        return m_state->on;
    }

private:
    std::shared_ptr<FakeCapsLockState> m_state;
};

inline std::shared_ptr<CapsLockMonitor> fakeCapsLockMonitor(std::shared_ptr<FakeCapsLockState> state) {
    return std::make_shared<CapsLockMonitor>(std::make_unique<FakeCapsLockSource>(std::move(state)));
}
