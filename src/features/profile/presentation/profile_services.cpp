#include "features/profile/presentation/profile_services.h"

#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"
#include "features/auth/application/auth_controller.h"

#include <QQmlEngine>

const Provider<AvatarPictureStore> avatarPictureStoreProvider("avatarPictureStoreProvider", [](ProviderContainer &) {
    return std::make_shared<AvatarPictureStore>();
});

ProfileServices::ProfileServices(ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container) {}

ProfileServices *ProfileServices::create(QQmlEngine *engine, QJSEngine *) {
    ProviderContainer *container = ViewContainer::of(engine);
    // Owned by the engine from here on.
    return container ? new ProfileServices(*container) : nullptr;
}

AppRouter *ProfileServices::router() const { return &m_container.read(routerProvider); }
AvatarController *ProfileServices::avatar() const { return &m_container.read(avatarControllerProvider); }

AvatarPicture *ProfileServices::avatarPicture() {
    if (!m_avatarPicture)
        m_avatarPicture = new AvatarPicture(avatar(), &m_container.read(authControllerProvider),
                                            m_container.readShared(avatarPictureStoreProvider), this);
    return m_avatarPicture;
}
