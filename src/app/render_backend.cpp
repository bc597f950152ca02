/*
 * Chooses between Qt Quick's default renderer and its software one. The platform name and four
 * environment variables are weighed first, and the display is probed only when they leave the
 * answer open. chooseRenderBackend() decides from its arguments alone, so it can be run with
 * made-up values; applyRenderBackend() hands it the real ones and sets the graphics API.
 */
#include "app/render_backend.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#if defined(VELTRIN_HAVE_XCB) && QT_CONFIG(xcb)
// Left undefined it counts as 0 in the #if lines below, and X11 then falls back to the device file
// check.
#define VC_ASK_X_SERVER 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

RenderBackend chooseRenderBackend(const RenderEnvironment &environment, const std::function<bool()> &gpuRendering) {
    // The user's own choice wins.
    if (!environment.quickBackend.isEmpty() || !environment.rhiBackend.isEmpty()) return RenderBackend::Default;
    // Only X11 and Wayland windows default to OpenGL (macOS draws with Metal;
    // offscreen and minimal already draw in software).
    const QString &platform = environment.platform;
    // The prefix also covers variants such as "wayland-egl".
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return RenderBackend::Default;
    // LIBGL_ALWAYS_SOFTWARE=0 counts as not set and leads on to the probe, while "1" gives
    // Software at once.
    const bool forcedSoftware = (!environment.softwareGl.isEmpty() && environment.softwareGl != "0") ||
                                environment.galliumDriver == "llvmpipe" || environment.galliumDriver == "softpipe";
    if (forcedSoftware) return RenderBackend::Software;
    // An empty function counts as no GPU.
    return gpuRendering && gpuRendering() ? RenderBackend::Default : RenderBackend::Software;
}

namespace {

bool gpuDevicePresent() {
    // QDir::System is needed because device nodes are not regular files and would otherwise be
    // left out of the list.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System)
                .isEmpty() ||
           QFile::exists(QStringLiteral("/dev/nvidia0"));
}

#if VC_ASK_X_SERVER
// Mesa renders on the GPU only through DRI3 or DRI2; NVIDIA's driver brings its own GLX.
bool xServerRendersOnGpu() {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // With nobody to ask, the default renderer stays.
    if (!connection) return true;
    const char *const names[] = {"DRI3", "DRI2", "NV-GLX"};
    xcb_query_extension_cookie_t cookies[3];
    // All three requests go out before the first reply is awaited, which saves two round trips.
    for (int i = 0; i < 3; ++i) cookies[i] = xcb_query_extension(connection, uint16_t(std::strlen(names[i])), names[i]);
    bool present = false;
    for (const auto &cookie : cookies) {
        // No early exit after a hit: each reply is malloc'ed by xcb and has to be fetched and
        // freed. A null reply counts as absent.
        if (xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr)) {
            present = present || reply->present;
            std::free(reply);
        }
    }
    return present;
}
#endif

bool gpuRendering() {
#if VC_ASK_X_SERVER
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return xServerRendersOnGpu();
#endif
    return gpuDevicePresent();
}

} // namespace

RenderBackend applyRenderBackend() {
    // Filled by position: the four byte arrays share a type, so a swapped pair would still
    // compile.
    const RenderEnvironment environment{QGuiApplication::platformName(), qgetenv("QT_QUICK_BACKEND"),
                                        qgetenv("QSG_RHI_BACKEND"), qgetenv("LIBGL_ALWAYS_SOFTWARE"),
                                        qgetenv("GALLIUM_DRIVER")};
    const RenderBackend backend = chooseRenderBackend(environment, gpuRendering);
    if (backend == RenderBackend::Software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return backend;
}
