#pragma once

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"

#include <QObject>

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

private:
    ProviderContainer &m_container;
};
