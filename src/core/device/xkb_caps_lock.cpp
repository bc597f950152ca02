// The Caps Lock on X11: the locked modifiers of the core keyboard, asked of the
// X server over Qt's own connection (one round trip). Built only where the
// XKB headers are (VELTRIN_HAVE_XKB).
#include <optional>

#if defined(VELTRIN_HAVE_XKB)
#include <QGuiApplication>

#include <X11/XKBlib.h>

std::optional<bool> readXkbCapsLock() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Null unless Qt runs on the xcb platform (not offscreen, not Wayland).
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
}
#endif
