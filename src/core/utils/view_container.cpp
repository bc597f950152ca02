#include "core/utils/view_container.h"

#include <QQmlEngine>

namespace {

// The container of one engine, kept as the engine's child: found by its type,
// gone with the engine.
class EngineContainer : public QObject {
    Q_OBJECT
public:
    EngineContainer(ProviderContainer &container, QQmlEngine &engine) : QObject(&engine), container(container) {}
    ProviderContainer &container;
};

EngineContainer *holderOf(const QQmlEngine *engine) {
    return engine ? engine->findChild<EngineContainer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

namespace ViewContainer {

void attach(QQmlEngine &engine, ProviderContainer &container) {
    if (EngineContainer *held = holderOf(&engine)) {
        if (&held->container == &container) return;
        delete held;
    }
    new EngineContainer(container, engine);
}

ProviderContainer *of(const QQmlEngine *engine) {
    EngineContainer *held = holderOf(engine);
    return held ? &held->container : nullptr;
}

} // namespace ViewContainer

#include "view_container.moc"
