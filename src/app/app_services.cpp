/*
 * Binds one QML engine to the provider container. install() registers the C++ types once, hangs a
 * services object on the engine as a dynamic property and gives the engine its avatar image
 * source. of() reads that property back, and the QML singleton `App` gets its object the same way,
 * so install() has to run before a page that uses these types is loaded. The controllers stay in
 * the container and are read from it when a view asks for them.
 */
#include "app/app_services.h"

#include "core/device/device_providers.h"
#include "core/router/app_router.h"
#include "core/storage/storage_providers.h"
#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/forgot_password_form.h"
#include "features/auth/presentation/login_form.h"
#include "features/auth/presentation/register_form.h"
#include "features/home/presentation/home_view_model.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/recovery_codes_saver.h"
#include "features/profile/presentation/security_qml.h"
#include "features/profile/presentation/account_sheet_forms.h"
#include "features/profile/presentation/avatar_picture.h"
#include "features/profile/presentation/profile_view_model.h"

#include <QPointer>
#include <QQmlEngine>
#include <QtQml>

namespace {
constexpr const char *servicesProperty = "_veltrinAppServices";
constexpr const char *uri = "Veltrin.Core";
} // namespace

// The container is kept by reference and must outlive this object. Both values are needed to begin
// as started: with only one of them present, m_started stays false until markStarted().
AppServices::AppServices(ProviderContainer &container, QObject *parent)
    : QObject(parent),
      m_container(container),
      m_pictures(std::make_shared<AvatarPictureStore>()),
      // A container made with the start-up values (tests, tools) is ready at once.
      m_started(container.contains(deviceInfoProvider) && container.contains(ipAddressProvider)) {}

void AppServices::markStarted() {
    // Stops a repeated call, or one on a container that began with its values, so startedChanged
    // is emitted at most once per object.
    if (m_started) return;
    m_started = true;
    emit startedChanged();
}

QString AppServices::takeStorageNotice() {
    if (!m_container.read(tokenStorageProvider).takeUnsavedSessionNotice()) return {};
    return QStringLiteral("A bejelentkezés nem marad meg: a rendszer kulcstartója nem érhető el.");
}

void AppServices::registerQmlTypes() {
    // Type registration holds for the whole process while install() runs once per engine, so a
    // second engine must skip it.
    static bool done = false;
    if (done) return;
    done = true;
    // Runs for each engine that uses `App` and looks up that engine's own services; the result is
    // null when install() was not called for it.
    qmlRegisterSingletonType<AppServices>(uri, 1, 0, "App", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
        AppServices *services = AppServices::of(engine);
        // The services are already a child of the engine. Without this the QML side would also
        // count the returned singleton as its own to delete.
        if (services) QQmlEngine::setObjectOwnership(services, QQmlEngine::CppOwnership);
        return services;
    });
    qmlRegisterType<LoginForm>(uri, 1, 0, "LoginForm");
    qmlRegisterType<RegisterForm>(uri, 1, 0, "RegisterForm");
    qmlRegisterType<VerifyEmailForm>(uri, 1, 0, "VerifyEmailForm");
    qmlRegisterType<ForgotPasswordForm>(uri, 1, 0, "ForgotPasswordForm");
    qmlRegisterType<HomeViewModel>(uri, 1, 0, "HomeViewModel");
    qmlRegisterType<ProfileViewModel>(uri, 1, 0, "ProfileViewModel");
    qmlRegisterType<RecoveryCodesSaver>(uri, 1, 0, "RecoveryCodesSaver");
    qmlRegisterType<EditNameForm>(uri, 1, 0, "EditNameForm");
    qmlRegisterType<ChangePasswordForm>(uri, 1, 0, "ChangePasswordForm");
    qmlRegisterType<ChangeEmailForm>(uri, 1, 0, "ChangeEmailForm");
    const QString byApp = QStringLiteral("reached through App");
    // The uncreatable types are registered so that QML knows them as property types and can use
    // their enums; creating one in QML fails with the text in byApp.
    qmlRegisterUncreatableType<AppRouter>(uri, 1, 0, "AppRouter", byApp);
    qmlRegisterUncreatableType<AuthController>(uri, 1, 0, "AuthController", byApp);
    qmlRegisterUncreatableType<AvatarController>(uri, 1, 0, "AvatarController", byApp);
    qmlRegisterUncreatableType<FileDialogImagePicker>(uri, 1, 0, "FileDialogImagePicker", byApp);
    qmlRegisterUncreatableType<FileDialogSavePicker>(uri, 1, 0, "FileDialogSavePicker", byApp);
    qmlRegisterUncreatableType<AvatarPicture>(uri, 1, 0, "AvatarPicture", byApp);
    qmlRegisterUncreatableMetaObject(AuthStatusNs::staticMetaObject, uri, 1, 0, "AuthStatus", byApp);
    registerSecurityQmlTypes();
}

AppServices *AppServices::install(ProviderContainer &container, QQmlEngine &engine) {
    registerQmlTypes();
    auto *services = new AppServices(container, &engine);
    // Stored as a plain QObject pointer, the same type that of() asks the variant for; the two
    // must stay alike.
    engine.setProperty(servicesProperty, QVariant::fromValue<QObject *>(services));
    // The container can outlive the engine and the services with it, so the callback holds a
    // guarded pointer and does nothing once they are gone.
    container.read(tokenStorageProvider).onUnsavedSession([services = QPointer<AppServices>(services)] {
        if (services) emit services->storageNoticeReady();
    });
    ViewContainer::attach(engine, container);
    // The engine takes ownership of the provider. It shares m_pictures with the AvatarPicture made
    // later, so both work on one store.
    engine.addImageProvider(QLatin1String(AvatarImageProvider::name), new AvatarImageProvider(services->m_pictures));
    return services;
}

AppServices *AppServices::of(const QQmlEngine *engine) {
    if (!engine) return nullptr;
    // An engine without the property yields an invalid variant, hence a null pointer here; callers
    // have to check for it.
    return qobject_cast<AppServices *>(engine->property(servicesProperty).value<QObject *>());
}

// The accessors hand out borrowed pointers to objects of the container; callers must not delete
// them.
AppRouter *AppServices::router() const { return &m_container.read(routerProvider); }
AuthController *AppServices::auth() const { return &m_container.read(authControllerProvider); }
AvatarController *AppServices::avatar() const { return &m_container.read(avatarControllerProvider); }
FileDialogImagePicker *AppServices::imagePicker() const {
    return dynamic_cast<FileDialogImagePicker *>(&m_container.read(imagePickerProvider));
}

AvatarPicture *AppServices::avatarPicture() {
    // Creation reads the avatar and auth controllers, so the first call should wait until start-up
    // has fixed its values. The object is a child of the services, which keeps the raw pointer
    // valid as long as they live.
    if (!m_avatarPicture)
        m_avatarPicture = new AvatarPicture(avatar(), auth(), m_pictures, this);
    return m_avatarPicture;
}
