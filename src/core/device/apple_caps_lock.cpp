// The Caps Lock on macOS: the alpha-shift flag of the combined session's
// event source state (CoreGraphics). Written without a Mac: see docs/macos.md.
#include <optional>

#include <CoreGraphics/CoreGraphics.h>

std::optional<bool> readAppleCapsLock() {
    const CGEventFlags flags = CGEventSourceFlagsState(kCGEventSourceStateCombinedSessionState);
    return (flags & kCGEventFlagMaskAlphaShift) != 0;
}
