#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>

class AuthController;
class AvatarController;
class ProviderContainer;

// What the home page shows of the signed-in user and of the picked avatar.
// Rebinds whenever either changes.
class HomeViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    // Initials, "?" without a user; shown only when there is no picture.
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // The picked picture (as a data URL), else the user's avatarUrl, else empty.
    Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY changed)
    Q_PROPERTY(bool pickedPicture READ pickedPicture NOTIFY changed)
public:
    explicit HomeViewModel(ProviderContainer *container = nullptr, QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString greeting() const;
    QString initials() const;
    QUrl avatarSource() const;
    bool pickedPicture() const;

    // Profile button: opens /profile above home.
    Q_INVOKABLE void openProfile();
    // Sign-out button: no confirmation, no waiting; the status change re-routes.
    Q_INVOKABLE void signOut();

    // A data URL for image bytes, with the MIME type of their format.
    static QUrl dataUrl(const QByteArray &bytes);

signals:
    void changed();

private:
    void attach(ProviderContainer *container);

    ProviderContainer *m_container = nullptr;
    QPointer<AuthController> m_auth;
    QPointer<AvatarController> m_avatar;
};
