/*
 * Picks the avatar to show, decodes it and hands it to QML as a circular image. AvatarPicture
 * reacts to its two controllers, takes the picked bytes or downloads the address, and puts the
 * decoded image into the shared store under a new revision. That revision forms the source URL,
 * through which the image provider finds the picture again and cuts it round. The store is the
 * only state both sides share, and its mutex guards each access.
 */
#include "features/profile/presentation/avatar_picture.h"

#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

namespace {
// A picture address that keeps sending more than this is not an avatar.
constexpr qint64 maxDownloadBytes = 16 * 1024 * 1024;
// Counts time without any data moving, not the whole download: a slow transfer that keeps
// progressing is not cut off after 15 seconds.
constexpr int downloadTimeoutMs = 15000;
} // namespace

// Counting starts at 1, which leaves 0 free to mean "no picture" in AvatarPicture. Numbers are not
// reused, so a cached URL cannot come to mean another picture.
quint64 AvatarPictureStore::put(QImage picture) {
    QMutexLocker lock(&m_mutex);
    m_pictures.insert(++m_last, std::move(picture));
    return m_last;
}

void AvatarPictureStore::remove(quint64 revision) {
    QMutexLocker lock(&m_mutex);
    m_pictures.remove(revision);
}

// Gives a null image for an unknown or removed revision. The returned QImage shares its pixels by
// reference count, so it stays valid when the entry is removed afterwards.
QImage AvatarPictureStore::get(quint64 revision) const {
    QMutexLocker lock(&m_mutex);
    return m_pictures.value(revision);
}

AvatarImageProvider::AvatarImageProvider(std::shared_ptr<const AvatarPictureStore> store)
    : QQuickImageProvider(QQuickImageProvider::Image), m_store(std::move(store)) {}

// Only the part before the first slash counts, so "7/x" asks for revision 7; an id that is not a
// number gives a null image.
QImage AvatarImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    bool ok = false;
    const quint64 revision = id.section(u'/', 0, 0).toULongLong(&ok);
    const QImage source = ok ? m_store->get(revision) : QImage();
    if (source.isNull()) {
        if (size) *size = QSize();
        return QImage();
    }
    // A request of 64 by 48 gives 48; with only one side given, as in 64 by 0, that side is used;
    // with neither, the default 192.
    int diameter = defaultDiameter;
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        diameter = std::min(requestedSize.width(), requestedSize.height());
    else if (requestedSize.width() > 0 || requestedSize.height() > 0)
        diameter = std::max(requestedSize.width(), requestedSize.height());
    QImage result = round(source, diameter);
    if (size) *size = result.size();
    return result;
}

// For a 400 by 200 source and diameter 100, the cover is 200 by 100 and the brush origin is -50,
// 0, so the middle 100 columns fill the circle.
QImage AvatarImageProvider::round(const QImage &source, int diameter) {
    if (source.isNull() || diameter <= 0) return QImage();
    const QImage cover = source.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage result(diameter, diameter, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the corners outside the circle must be cleared
    // explicitly.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // centred crop of the covering picture
    painter.setBrush(QBrush(cover));
    painter.setBrushOrigin(-(cover.width() - diameter) / 2.0, -(cover.height() - diameter) / 2.0);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    painter.end();
    return result;
}

AvatarPicture::AvatarPicture(AvatarController *avatar, AuthController *auth, std::shared_ptr<AvatarPictureStore> store,
                             QObject *parent)
    : QObject(parent),
      m_avatar(avatar),
      m_auth(auth),
      m_store(std::move(store)),
      m_network(new QNetworkAccessManager(this)) {
    if (m_avatar) connect(m_avatar, &AvatarController::changed, this, &AvatarPicture::update);
    if (m_auth) connect(m_auth, &AuthController::stateChanged, this, &AvatarPicture::update);
    // Takes over the state the controllers already have, since their signals report only later
    // changes.
    update();
}

AvatarPicture::~AvatarPicture() {
    // abort() emits finished at once, so the handler in fetch still runs here, while the members
    // it reads exist.
    if (m_reply) m_reply->abort();
    if (m_revision) m_store->remove(m_revision);
}

QUrl AvatarPicture::source() const {
    if (!m_revision) return QUrl();
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(AvatarImageProvider::name)).arg(m_revision));
}

// A 4000 by 3000 picture comes out as 512 by 384, a smaller one keeps its size, and unreadable
// bytes give a null image.
QImage AvatarPicture::decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // decoders that can (JPEG) skip the detail the avatar never shows
    if (full.isValid() && std::max(full.width(), full.height()) > maxSide)
        reader.setScaledSize(full.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Catches pictures whose size the reader could not tell before decoding.
    if (!image.isNull() && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Runs on each signal of either controller, so it must cope with being called when nothing
// relevant changed. The early returns keep the shown picture and send no signal.
void AvatarPicture::update() {
    if (m_avatar && m_avatar->hasPicture()) {
        const QByteArray bytes = m_avatar->picture();
        if (m_reply) m_reply->abort();
        // Forgetting the address means that it is fetched anew if the picked picture is later
        // removed.
        m_address.clear();
        // The same bytes are already shown, so decoding again would only create a new revision and
        // make the views reload.
        if (m_expected && !m_pickedBytes.isNull() && bytes == m_pickedBytes) return;
        m_pickedBytes = bytes;
        m_expected = true;
        const QImage picture = decode(bytes);
        if (picture.isNull())
            clearPicture();
        else
            showPicture(picture);
        emit changed();
        return;
    }
    // A picked picture wins over the address: while the stored one is still
    // being read, fetching the address would only be thrown away.
    if (m_avatar && m_avatar->loading()) return;
    // A null array, not just an empty one, marks that no picked picture is in use.
    m_pickedBytes = QByteArray();
    const QString address = m_auth ? m_auth->avatarUrl() : QString();
    if (address.isEmpty()) {
        if (m_reply) m_reply->abort();
        const bool had = m_expected || m_revision;
        m_address.clear();
        m_expected = false;
        clearPicture();
        if (had) emit changed();
        return;
    }
    // Also holds after a failed download, so repeated state changes do not retry the same address.
    if (address == m_address) return; // shown, or on its way
    // Set before fetch, whose abort() runs the old reply's handler at once; that handler must
    // already see a different address to drop out as superseded.
    m_address = address;
    m_expected = true;
    clearPicture();
    fetch(address);
    emit changed();
}

// Neither this nor clearPicture emits changed; the callers do so once their whole state is
// consistent.
void AvatarPicture::showPicture(const QImage &picture) {
    const quint64 previous = m_revision;
    m_revision = m_store->put(picture);
    if (previous) m_store->remove(previous);
}

void AvatarPicture::clearPicture() {
    if (m_revision) m_store->remove(m_revision);
    m_revision = 0;
}

void AvatarPicture::fetch(const QString &address) {
    if (m_reply) m_reply->abort();
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(downloadTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // Aborting ends in the finished handler below with an error, so an oversized download is
    // treated like any failed one.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxDownloadBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        // Tested before m_reply is cleared, so a late end of an old reply cannot wipe out the
        // pointer to the current one.
        if (reply != m_reply || address != m_address) return; // superseded
        m_reply = nullptr;
        // Here expected stays true while source stays empty.
        if (reply->error() != QNetworkReply::NoError) return; // no picture; the address stays tried
        const QImage picture = decode(reply->readAll());
        if (picture.isNull()) return;
        showPicture(picture);
        emit changed();
    });
}
