#pragma once

class ProviderContainer;
class QQmlEngine;

// The services of one engine. The window (or a test) attaches the container
// to its engine once; the engine's QML singletons (Theme, AuthServices,
// ProfileServices, App) are made from it in their create() and hand typed
// services on. View-models never look it up: their pages set what they need.
namespace ViewContainer {

// Makes `container` the one of `engine` (attaching again replaces it). The
// container must outlive the engine.
void attach(QQmlEngine &engine, ProviderContainer &container);

// The container attached to `engine`; null when none was (or for no engine).
ProviderContainer *of(const QQmlEngine *engine);

} // namespace ViewContainer
