#pragma once

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/avatar_picture.h"

#include <QObject>

#include <memory>

class ProviderContainer;
class QQmlEngine;

// The one object through which the views reach the container: QML sees it as
// the singleton `App` (import Veltrin.Core), the view-models created by pages
// find it through their engine. One per engine, no globals.
class AppServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(AuthController *auth READ auth CONSTANT)
    Q_PROPERTY(AvatarController *avatar READ avatar CONSTANT)
    // The file panel behind the avatar picker; null when a test fixed another picker.
    Q_PROPERTY(FileDialogImagePicker *imagePicker READ imagePicker CONSTANT)
    // The avatar picture every avatar of this engine shows (image://avatar/...).
    Q_PROPERTY(AvatarPicture *avatarPicture READ avatarPicture CONSTANT)
    // False while start-up still collects the device record and the IP address
    // behind the window: the router (and all it creates) waits for them.
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)
public:
    explicit AppServices(ProviderContainer &container, QObject *parent = nullptr);

    // Registers the C++ types of the views (once per process).
    static void registerQmlTypes();
    // Creates the services of `engine` over `container` (owned by the engine).
    static AppServices *install(ProviderContainer &container, QQmlEngine &engine);
    static AppServices *of(const QQmlEngine *engine);

    ProviderContainer &container() const { return m_container; }
    AppRouter *router() const;
    AuthController *auth() const;
    AvatarController *avatar() const;
    FileDialogImagePicker *imagePicker() const;
    // Made on first use, so the avatar holder is still created by the first avatar shown.
    AvatarPicture *avatarPicture();
    bool isStarted() const { return m_started; }
    // Called once start-up has fixed its values into the container.
    void markStarted();
    // The one-time notice that this run's sign-in lives only in memory (no
    // working keychain); empty when there is none or it was already given.
    Q_INVOKABLE QString takeStorageNotice();

signals:
    void startedChanged();
    // takeStorageNotice() has something to tell (a sign-in's token write failed
    // after the page had already changed).
    void storageNoticeReady();

private:
    ProviderContainer &m_container;
    std::shared_ptr<AvatarPictureStore> m_pictures;
    AvatarPicture *m_avatarPicture = nullptr;
    bool m_started = false;
};
