#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthController;
class AvatarController;
class ProviderContainer;

// What the home page shows of the signed-in user. Rebinds whenever it changes.
class HomeViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    // Initials, "?" without a user; shown only when there is no picture (the
    // picture itself is the engine's AvatarPicture).
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
public:
    explicit HomeViewModel(ProviderContainer *container = nullptr, QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString greeting() const;
    QString initials() const;

    // Profile button: opens /profile above home.
    Q_INVOKABLE void openProfile();
    // Sign-out button: no confirmation, no waiting; the status change re-routes.
    Q_INVOKABLE void signOut();

signals:
    void changed();

private:
    void attach(ProviderContainer *container);

    ProviderContainer *m_container = nullptr;
    QPointer<AuthController> m_auth;
    QPointer<AvatarController> m_avatar;
};
