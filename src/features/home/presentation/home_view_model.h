#pragma once

#include "core/router/app_router.h"
#include "features/auth/application/auth_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the home page shows of the signed-in user. Rebinds whenever it changes.
// The page sets its services: `HomeViewModel { auth: ...; router: ... }`.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthController *auth READ auth WRITE setAuth NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    // Initials, "?" without a user; shown only when there is no picture (the
    // picture itself is the engine's AvatarPicture).
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
public:
    explicit HomeViewModel(QObject *parent = nullptr);

    AuthController *auth() const { return m_auth; }
    void setAuth(AuthController *auth);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);

    QString greeting() const;
    QString initials() const;

    // Profile button: opens /profile above home.
    Q_INVOKABLE void openProfile();
    // Sign-out button: no confirmation, no waiting; the status change re-routes.
    Q_INVOKABLE void signOut();

signals:
    void changed();
    void servicesChanged();

private:
    QPointer<AuthController> m_auth;
    QPointer<AppRouter> m_router;
    QMetaObject::Connection m_watch;
};
