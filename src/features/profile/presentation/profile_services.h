#pragma once

#include "core/router/app_router.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/avatar_picture.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// What the profile's views and the avatar take from the app, as the singleton
// `ProfileServices` (import Veltrin.Profile): one per engine, over the
// container installed on it.
class ProfileServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(AvatarController *avatar READ avatar CONSTANT)
    // The avatar picture every avatar of this engine shows (image://avatar/...).
    Q_PROPERTY(AvatarPicture *avatarPicture READ avatarPicture CONSTANT)
public:
    explicit ProfileServices(ProviderContainer &container, QObject *parent = nullptr);

    static ProfileServices *create(QQmlEngine *engine, QJSEngine *);

    AppRouter *router() const;
    AvatarController *avatar() const;
    // Made on first use, so the avatar holder is still created by the first avatar shown.
    AvatarPicture *avatarPicture();

private:
    ProviderContainer &m_container;
    AvatarPicture *m_avatarPicture = nullptr;
};

// The pictures of the container's avatars, shared by every engine's avatar and
// the image provider (AppServices installs it as image://avatar).
extern const Provider<AvatarPictureStore> avatarPictureStoreProvider;
