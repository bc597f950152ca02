#include "features/home/presentation/home_view_model.h"

#include "app/app_services.h"
#include "core/router/app_router.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/avatar_controller.h"

#include <QBuffer>
#include <QImageReader>
#include <QQmlEngine>

HomeViewModel::HomeViewModel(ProviderContainer *container, QObject *parent) : QObject(parent) {
    if (container) attach(container);
}

void HomeViewModel::componentComplete() {
    if (m_container) return;
    if (AppServices *services = AppServices::of(qmlEngine(this))) attach(&services->container());
}

void HomeViewModel::attach(ProviderContainer *container) {
    m_container = container;
    m_auth = &container->read(authControllerProvider);
    // The avatar holder is created here, when home is first shown.
    m_avatar = &container->read(avatarControllerProvider);
    connect(m_auth, &AuthController::stateChanged, this, &HomeViewModel::changed);
    connect(m_avatar, &AvatarController::changed, this, &HomeViewModel::changed);
    emit changed();
}

QString HomeViewModel::greeting() const {
    const bool signedIn = m_auth && m_auth->state().user;
    const QString name = signedIn ? m_auth->state().user->displayName() : QStringLiteral("felhasználó");
    return QStringLiteral("Szia, ") + name + QStringLiteral("! 👋");
}

QString HomeViewModel::initials() const {
    if (!m_auth || !m_auth->state().user) return QStringLiteral("?");
    return m_auth->state().user->initials();
}

bool HomeViewModel::pickedPicture() const { return m_avatar && m_avatar->hasPicture(); }

QUrl HomeViewModel::avatarSource() const {
    if (pickedPicture()) return dataUrl(m_avatar->picture());
    if (m_auth && m_auth->state().user) {
        const std::optional<QString> &url = m_auth->state().user->avatarUrl();
        if (url && !url->isEmpty()) return QUrl(*url);
    }
    return QUrl();
}

void HomeViewModel::openProfile() {
    if (m_container) m_container->read(routerProvider).push(QStringLiteral("/profile"));
}

void HomeViewModel::signOut() {
    if (m_auth) m_auth->startLogout();
}

QUrl HomeViewModel::dataUrl(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty()) format = "png";
    if (format == "jpg") format = "jpeg";
    return QUrl(QStringLiteral("data:image/%1;base64,%2")
                    .arg(QString::fromLatin1(format), QString::fromLatin1(bytes.toBase64())));
}
