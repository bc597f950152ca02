#pragma once

#include "features/profile/application/signed_in_account.h"

#include "features/auth/data/models/user.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AvatarController;
class ProfileController;

// What the profile header writes, and its picture action. It reads the
// creation time of the account's user unless `createdAt` is set.
class ProfileHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The account shown: its profile holder and its avatar holder (`pick`).
    Q_PROPERTY(SignedInAccount *account READ account WRITE setAccount NOTIFY changed)
    // The user's name as stored.
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY changed)
    // When the account was made; an invalid date when unknown.
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY changed)
    // The holder `pick` goes to: the account's unless set.
    Q_PROPERTY(AvatarController *avatar READ avatar WRITE setAvatar NOTIFY changed)
    // The name as stored, or the sample name when it is blank.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // "Tag 2024. óta" in local time; empty when the date is unknown.
    Q_PROPERTY(QString memberSince READ memberSince NOTIFY changed)
public:
    using TimePoint = User::TimePoint;

    explicit ProfileHeaderModel(QObject *parent = nullptr);
    ~ProfileHeaderModel() override;

    SignedInAccount *account() const { return m_account; }
    void setAccount(SignedInAccount *account);

    QString fullName() const { return m_fullName; }
    void setFullName(const QString &fullName);
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &createdAt);
    AvatarController *avatar() const;
    void setAvatar(AvatarController *avatar);

    QString name() const { return headerName(m_fullName); }
    QString memberSince() const;

    // Shown instead of a blank name: a Hungarian name, family name first.
    static QString sampleName();
    static QString headerName(const QString &fullName);
    static QString memberSinceText(const std::optional<TimePoint> &createdAt);

    // The avatar's tap: the file panel at once. A failure of any kind is told
    // by a snack bar added to `snackHost` (a SnackbarHost) without hiding the
    // one on screen; a cancel says nothing.
    Q_INVOKABLE void pick(QObject *snackHost);

signals:
    void changed();

private:
    QString m_fullName;
    QDateTime m_createdAt;
    bool m_createdAtSet = false;
    QPointer<SignedInAccount> m_account;
    QPointer<AvatarController> m_avatar;
    QPointer<ProfileController> m_profile;
};
