/*
 * Keeps a plain pointer to the container in a dynamic property of the engine, so lookups need no
 * global state and ownership stays with the caller.
 */
#include "core/utils/view_container.h"

#include <QQmlEngine>
#include <QVariant>

namespace {
constexpr const char *containerProperty = "_veltrinContainer";
} // namespace

namespace ViewContainer {

void attach(QQmlEngine &engine, ProviderContainer &container) {
    engine.setProperty(containerProperty, QVariant::fromValue(static_cast<void *>(&container)));
}

ProviderContainer *of(const QQmlEngine *engine) {
    if (!engine) return nullptr;
    // An unset property yields an invalid QVariant, which converts to null.
    return static_cast<ProviderContainer *>(engine->property(containerProperty).value<void *>());
}

ProviderContainer *forObject(const QObject *object) {
    return object ? of(qmlEngine(object)) : nullptr;
}

} // namespace ViewContainer
