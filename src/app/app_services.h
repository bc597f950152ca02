#pragma once

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// The one object through which the window reaches the container: QML sees it
// as the singleton `App` (import Veltrin.App). One per engine, its child; no globals.
class AppServices : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(AuthController *auth READ auth CONSTANT)
    // Whoever is signed in: profile, sessions, avatar; null while nobody is.
    Q_PROPERTY(SignedInAccount *account READ account NOTIFY accountChanged)
    // The file panel behind the avatar picker; null when a test fixed another picker.
    Q_PROPERTY(FileDialogImagePicker *imagePicker READ imagePicker CONSTANT)
    // False while start-up still collects the device record and the IP address
    // behind the window: the router (and all it creates) waits for them.
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)
    // The platform's keys for "back" (Alt+Left here), as a Shortcut's sequences.
    Q_PROPERTY(QVariantList backShortcuts READ backShortcuts CONSTANT)
public:
    explicit AppServices(ProviderContainer &container, QObject *parent = nullptr);

    // Creates the services of `engine` over `container` (the engine's child)
    // and installs the container's theme on it.
    static AppServices *install(ProviderContainer &container, QQmlEngine &engine);
    static AppServices *of(const QQmlEngine *engine);
    // The engine's singleton `App`: the services installed on it.
    static AppServices *create(QQmlEngine *engine, QJSEngine *);

    ProviderContainer &container() const { return m_container; }
    AppRouter *router() const;
    AuthController *auth() const;
    SignedInAccount *account() const;
    FileDialogImagePicker *imagePicker() const;
    bool isStarted() const { return m_started; }
    static QVariantList backShortcuts();
    // Called once start-up has fixed its values into the container.
    void markStarted();
    // The one-time notice that this run's sign-in lives only in memory (no
    // working keychain); empty when there is none or it was already given.
    Q_INVOKABLE QString takeStorageNotice();
    // Keeps an open Qt file panel inside a narrow window (see fitFilePanel).
    Q_INVOKABLE void fitFilePanel(QObject *dialog);

signals:
    void startedChanged();
    void accountChanged();
    // takeStorageNotice() has something to tell (a sign-in's token write failed
    // after the page had already changed).
    void storageNoticeReady();

private:
    void followAccount();

    ProviderContainer &m_container;
    bool m_started = false;
};
