/*
 * Bridges the QML engine and the provider container: the accessors read a provider on demand, and
 * the object itself keeps only the container reference and a started flag. install() has to run
 * first, since it makes the object a child of the engine; create() and of() then look up that same
 * child. The account stays null until the flag is set, either by markStarted() or by a container
 * that already holds both start-up values.
 */
#include "app/app_services.h"
#include "core/theme/file_panel.h"

#include "core/device/device_providers.h"
#include "core/router/app_router.h"
#include "core/storage/storage_providers.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/avatar_picture.h"
#include "features/profile/presentation/profile_services.h"

#include <QKeySequence>
#include <QPointer>
#include <QQmlEngine>

AppServices::AppServices(ProviderContainer &container, QObject *parent)
    : QObject(parent),
      m_container(container),
      // A container made with the start-up values (tests, tools) is ready at once.
      m_started(container.contains(deviceInfoProvider) && container.contains(ipAddressProvider)) {
    if (m_started) followAccount();
}

// Not before start-up has fixed its values: the account follows the
// authentication controller, whose creation starts the session restore.
void AppServices::followAccount() {
    connect(&m_container.read(currentAccountProvider), &CurrentAccount::accountChanged, this,
            &AppServices::accountChanged);
}

void AppServices::markStarted() {
    // A second call would connect accountChanged again and emit it twice per change.
    if (m_started) return;
    m_started = true;
    followAccount();
    emit startedChanged();
    // account() returned null up to here, so QML has to be told if the session already has one.
    if (account()) emit accountChanged();
}

QString AppServices::takeStorageNotice() {
    if (!m_container.read(tokenStorageProvider).takeUnsavedSessionNotice()) return {};
    return QStringLiteral("A bejelentkezés nem marad meg: a rendszer kulcstartója nem érhető el.");
}

AppServices *AppServices::create(QQmlEngine *engine, QJSEngine *) {
    // Null if install() has not run on this engine.
    AppServices *services = of(engine);
    // The engine's child already; the singleton must not delete it a second time.
    if (services) QQmlEngine::setObjectOwnership(services, QQmlEngine::CppOwnership);
    return services;
}

AppServices *AppServices::install(ProviderContainer &container, QQmlEngine &engine) {
    installThemeQml(container, engine);
    auto *services = new AppServices(container, &engine);
    // The callback may be called after the engine has deleted the services; the QPointer then
    // makes it do nothing.
    container.read(tokenStorageProvider).onUnsavedSession([services = QPointer<AppServices>(services)] {
        if (services) emit services->storageNoticeReady();
    });
    // The engine takes ownership of the image provider, while the picture store stays shared with
    // the container.
    engine.addImageProvider(QLatin1String(AvatarImageProvider::name),
                            new AvatarImageProvider(container.readShared(avatarPictureStoreProvider)));
    return services;
}

AppServices *AppServices::of(const QQmlEngine *engine) {
    return engine ? engine->findChild<AppServices *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

AppRouter *AppServices::router() const { return &m_container.read(routerProvider); }
AuthController *AppServices::auth() const { return &m_container.read(authControllerProvider); }
SignedInAccount *AppServices::account() const {
    return m_started ? m_container.read(currentAccountProvider).account() : nullptr;
}
FileDialogImagePicker *AppServices::imagePicker() const {
    return dynamic_cast<FileDialogImagePicker *>(&m_container.read(imagePickerProvider));
}

QVariantList AppServices::backShortcuts() {
    QVariantList keys;
    // Portable text keeps the key names untranslated, so a binding reads "Alt+Left" whatever the
    // locale.
    for (const QKeySequence &sequence : QKeySequence::keyBindings(QKeySequence::Back))
        keys.append(sequence.toString(QKeySequence::PortableText));
    return keys;
}

// Without the leading :: the method would call itself endlessly.
void AppServices::fitFilePanel(QObject *dialog) { ::fitFilePanel(dialog); }
