#pragma once

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/signed_in_account.h"
#include "features/profile/presentation/avatar_picture.h"
#include "features/profile/presentation/recovery_codes_saver.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// What the profile's views, the avatar and the home page take from the app,
// as the singleton `ProfileServices` (import Veltrin.Profile): one per engine,
// over the services installed on it. Pages hand these on to their view-models
// as properties (`ProfileViewModel { account: ProfileServices.account }`).
class ProfileServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(AuthController *auth READ auth CONSTANT)
    // Whoever is signed in; null while nobody is (and first at sign-out).
    Q_PROPERTY(SignedInAccount *account READ account NOTIFY accountChanged)
    // The avatar picture every avatar of this engine shows (image://avatar/...),
    // the signed-in account's; null while nobody is signed in.
    Q_PROPERTY(AvatarPicture *avatarPicture READ avatarPicture NOTIFY accountChanged)
public:
    explicit ProfileServices(ProviderContainer &container, QObject *parent = nullptr);

    static ProfileServices *create(QQmlEngine *engine, QJSEngine *);

    AppRouter *router() const;
    AuthController *auth() const;
    SignedInAccount *account() const;
    // Made on first use, so the avatar holder is still created by the first avatar shown.
    AvatarPicture *avatarPicture();
    // The save panel of the recovery codes (a test may fix another picker).
    std::shared_ptr<SaveFilePicker> saveFilePicker() const;

signals:
    void accountChanged();

private:
    ProviderContainer &m_container;
    CurrentAccount &m_current;
    // A child of its account: gone with it.
    QPointer<AvatarPicture> m_avatarPicture;
};

// The pictures of the container's avatars, shared by every engine's avatar and
// the image provider (AppServices installs it as image://avatar).
extern const Provider<AvatarPictureStore> avatarPictureStoreProvider;
