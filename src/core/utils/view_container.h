#pragma once

class ProviderContainer;
class QObject;
class QQmlEngine;

// How views find the container of the engine they live in, without knowing
// the application root: the root (or a test) attaches the container to the
// engine once, view-models created by QML pages look it up through themselves.
namespace ViewContainer {

// Makes `container` the one of `engine` (attaching again replaces it). The
// container must outlive the engine.
void attach(QQmlEngine &engine, ProviderContainer &container);

// The container attached to `engine`; null when none was.
ProviderContainer *of(const QQmlEngine *engine);

// The container of the engine that created `object` (a QML-created view-model);
// null for an object made outside QML or an engine without a container.
ProviderContainer *forObject(const QObject *object);

} // namespace ViewContainer
