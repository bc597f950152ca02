#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

class AuthController;
class ProviderContainer;
class User;

// What the profile page shows of the signed-in user and what its rows do.
class ProfileViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // Initials, "?" without a user; shown only without a picture.
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // The account row's subtitle: the name as stored, "Nincs megadva" when empty.
    Q_PROPERTY(QString nameSubtitle READ nameSubtitle NOTIFY changed)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY changed)
public:
    explicit ProfileViewModel(ProviderContainer *container = nullptr, QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    bool hasUser() const;
    QString fullName() const;
    QString email() const;
    QString initials() const;
    QString nameSubtitle() const;
    bool twoFactorEnabled() const;

    // The sign-out row: no question, no waiting; the status change leaves the page.
    Q_INVOKABLE void signOut();

signals:
    void changed();

private:
    void attach(ProviderContainer *container);
    const User *user() const;

    ProviderContainer *m_container = nullptr;
    QPointer<AuthController> m_auth;
};
