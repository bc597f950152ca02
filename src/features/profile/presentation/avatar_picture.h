#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AuthController;
class AvatarController;
class QNetworkAccessManager;
class QNetworkReply;

// The avatar pictures QML may ask for, by revision. Filled on the UI thread,
// read by the image loader's thread.
class AvatarPictureStore {
public:
    // Keeps `picture` under a new revision and returns it.
    quint64 put(QImage picture);
    void remove(quint64 revision);
    QImage get(quint64 revision) const;

private:
    mutable QMutex m_mutex;
    QHash<quint64, QImage> m_pictures;
    quint64 m_last = 0;
};

// image://avatar/<revision>: the picture of that revision, already cut to a
// circle (transparent outside), so it draws round on every scene-graph backend
// without a mask effect. The diameter is the smaller side of the requested size.
class AvatarImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *name = "avatar";
    static constexpr int defaultDiameter = 192;

    explicit AvatarImageProvider(std::shared_ptr<const AvatarPictureStore> store);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // `source` scaled to cover a `diameter` square (centred crop), outside the circle transparent.
    static QImage round(const QImage &source, int diameter);

private:
    std::shared_ptr<const AvatarPictureStore> m_store;
};

// Which avatar picture the views show: the picked picture, else the one at the
// user's avatarUrl (fetched once per address), else none. The picture is
// decoded once per change and reaches QML as `source`, a new address for each
// new picture, so the image cache keeps serving the same picture meanwhile.
class AvatarPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through App")
    // image://avatar/<revision> while a picture is ready; empty otherwise.
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    // There is a picture to show (picked, or an address), ready or not: views
    // that show text only without any picture read this.
    Q_PROPERTY(bool expected READ expected NOTIFY changed)
public:
    // Largest side kept of a decoded picture; the avatars draw at most 64 px.
    static constexpr int maxSide = 512;

    AvatarPicture(AvatarController *avatar, AuthController *auth, std::shared_ptr<AvatarPictureStore> store,
                  QObject *parent = nullptr);
    ~AvatarPicture() override;

    QUrl source() const;
    bool expected() const { return m_expected; }

    // Decodes image bytes, scaled down to at most `maxSide` on the longer side.
    static QImage decode(const QByteArray &bytes);

signals:
    void changed();

private:
    void update();
    void showPicture(const QImage &picture);
    void clearPicture();
    void fetch(const QString &address);

    QPointer<AvatarController> m_avatar;
    QPointer<AuthController> m_auth;
    std::shared_ptr<AvatarPictureStore> m_store;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    quint64 m_revision = 0;
    bool m_expected = false;
    // What the shown (or awaited) picture was made from.
    QByteArray m_pickedBytes;
    QString m_address;
};
