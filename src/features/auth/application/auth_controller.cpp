#include "features/auth/application/auth_controller.h"

#include "core/network/api_exception.h"
#include "features/auth/data/auth_repository.h"

#include <QMetaObject>
#include <QPointer>

AuthController::AuthController(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)) {
    if (const auto &client = m_repository->client())
        connect(client.get(), &ApiClient::tokenRejected, this, &AuthController::endRefusedSession);
    // Next turn of the loop: whoever created us reads `Unknown` first, even when
    // the keychain answers synchronously.
    QMetaObject::invokeMethod(
        this, [this] { loadSession(); }, Qt::QueuedConnection);
}

AuthController::~AuthController() = default;

QString AuthController::displayName() const { return m_state.user ? m_state.user->displayName() : QString(); }

QString AuthController::initials() const { return m_state.user ? m_state.user->initials() : QStringLiteral("?"); }

QString AuthController::avatarUrl() const {
    return m_state.user ? m_state.user->avatarUrl().value_or(QString()) : QString();
}

QString AuthController::fullName() const { return m_state.user ? m_state.user->fullName() : QString(); }

QString AuthController::email() const { return m_state.user ? m_state.user->email() : QString(); }

bool AuthController::twoFactorEnabled() const { return m_state.user && m_state.user->twoFactorEnabled(); }

void AuthController::publish(AuthState state) {
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> AuthController::loadSession() {
    QPointer<AuthController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    std::optional<User> user;
    bool failed = false;
    try {
        user = co_await repository->currentUser();
    } catch (...) {
        // A stored session that cannot be restored is no session.
        failed = true;
    }
    if (!self) co_return;
    if (!failed && user)
        publish(AuthState::authenticated(std::move(*user)));
    else
        publish(AuthState::signedOut());
}

QCoro::Task<void> AuthController::login(QString email, QString password, std::optional<SecondFactor> secondFactor) {
    QPointer<AuthController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    User user = co_await repository->login(std::move(email), std::move(password), std::move(secondFactor));
    if (!self) co_return;
    m_sessionNotice.reset();
    publish(AuthState::authenticated(std::move(user)));
}

QCoro::Task<void> AuthController::registerAccount(QString email, QString fullName, QString password) {
    const std::shared_ptr<AuthRepository> repository = m_repository;
    // The new account is not signed in: the result is dropped on purpose.
    co_await repository->registerAccount(std::move(email), std::move(fullName), std::move(password));
}

QCoro::Task<void> AuthController::logout() {
    QPointer<AuthController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    co_await repository->logout();
    if (!self) co_return;
    m_sessionNotice.reset(); // signing out oneself needs no word
    publish(AuthState::signedOut());
}

QCoro::Task<void> AuthController::applyUser(User user) {
    if (m_state.status != AuthStatus::Authenticated) co_return;
    // Taken first: a listener of the change may be the last owner of this controller.
    const std::shared_ptr<AuthRepository> repository = m_repository;
    publish(AuthState::authenticated(user));
    // Not awaited: the published state does not wait for the keychain.
    repository->cacheUser(std::move(user));
}

void AuthController::startLogout() { logout(); }

void AuthController::endRefusedSession() {
    // Signed out already (a sign-in whose /auth/me was refused fails by itself).
    if (m_state.status == AuthStatus::Unauthenticated) return;
    m_sessionNotice = ApiException::sessionExpiredMessage();
    // While restoring, loadSession publishes the signed-out state itself.
    if (m_state.status == AuthStatus::Authenticated) publish(AuthState::signedOut());
}

std::optional<QString> AuthController::takeSessionNotice() {
    std::optional<QString> notice;
    notice.swap(m_sessionNotice);
    return notice;
}

const Provider<AuthController> authControllerProvider("authControllerProvider", [](ProviderContainer &c) {
    return std::make_shared<AuthController>(c.readShared(authRepositoryProvider));
});
