#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Which scene graph draws the window. Where OpenGL can only be a software
// rasteriser (llvmpipe: Xvfb, a VM or a machine without a GPU driver) the
// default renderer redraws the whole window every frame on the CPU, while Qt
// Quick's software backend repaints only what changed. The app's visuals use
// no layer effects or shader effects, so they draw the same on both.
enum class RenderBackend { Default, Software };

struct RenderEnvironment {
    QString platform; // QGuiApplication::platformName()
    QByteArray quickBackend; // QT_QUICK_BACKEND, as the user set it
    QByteArray rhiBackend; // QSG_RHI_BACKEND, as the user set it
    QByteArray softwareGl; // LIBGL_ALWAYS_SOFTWARE
    QByteArray galliumDriver; // GALLIUM_DRIVER
};

// The choice. `gpuRendering` tells whether the display offers rendering on a
// GPU (an X server with DRI3, DRI2 or NVIDIA's GLX; a GPU device for
// Wayland); it is asked only when the answer depends on it. Creating an
// OpenGL context to read GL_RENDERER would tell as well, but loading the
// rasteriser just to ask costs about 90 ms and 75 MB at start-up.
RenderBackend chooseRenderBackend(const RenderEnvironment &environment, const std::function<bool()> &gpuRendering);

// Decides for this process and applies it before the first window exists.
// Call right after the QGuiApplication is created.
RenderBackend applyRenderBackend();
