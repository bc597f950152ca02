/*
 * Hands QML the router, the authentication controller and the signed-in account, reading the first
 * two from the container at each call and the account from the current-account holder. Container
 * and holder are kept by reference, so both must outlive this object.
 */
#include "features/profile/presentation/profile_services.h"

#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"

#include <QQmlEngine>

const Provider<AvatarPictureStore> avatarPictureStoreProvider("avatarPictureStoreProvider", [](ProviderContainer &) {
    return std::make_shared<AvatarPictureStore>();
});

ProfileServices::ProfileServices(ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container), m_current(container.read(currentAccountProvider)) {
    connect(&m_current, &CurrentAccount::accountChanged, this, [this] {
        // Cleared before the signal, so a binding that reads the picture again gets one built for
        // the new account.
        m_avatarPicture.clear();
        emit accountChanged();
    });
}

ProfileServices *ProfileServices::create(QQmlEngine *engine, QJSEngine *) {
    ProviderContainer *container = ViewContainer::of(engine);
    // Owned by the engine from here on.
    return container ? new ProfileServices(*container) : nullptr;
}

AppRouter *ProfileServices::router() const { return &m_container.read(routerProvider); }
AuthController *ProfileServices::auth() const { return &m_container.read(authControllerProvider); }
SignedInAccount *ProfileServices::account() const { return m_current.account(); }

AvatarPicture *ProfileServices::avatarPicture() {
    SignedInAccount *signedIn = account();
    // The account is the picture's parent, so this pointer turns null with it and the next call
    // builds afresh.
    if (!m_avatarPicture && signedIn)
        m_avatarPicture =
            new AvatarPicture(signedIn->avatar(), auth(), m_container.readShared(avatarPictureStoreProvider), signedIn);
    return m_avatarPicture;
}

std::shared_ptr<SaveFilePicker> ProfileServices::saveFilePicker() const {
    return m_container.readShared(saveFilePickerProvider);
}
