/*
 * Keeps the user record the profile views show and carries out the account changes made there.
 * Construction starts the first load; refresh() and revalidate() fetch the record again, the
 * former visibly, the latter silently. Records from those two, or from a changed name or
 * two-factor setting, go through apply(), which also hands them to AuthController, while the first
 * load only sets the state here. Coroutines that touch members after a wait hold a QPointer to
 * this object and test it first, since it may be destroyed meanwhile.
 */
#include "features/profile/application/profile_controller.h"

#include "core/network/api_exception.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/auth_repository.h"
#include "features/profile/data/profile_repository.h"

#include <optional>

// Rethrowing is how the type behind an exception_ptr is found. An ApiException gives its own
// message; a null pointer or another exception gives an empty string.
QString messageOfFailure(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (...) {}
    return QString();
}

ProfileController::ProfileController(std::shared_ptr<ProfileRepository> profile, std::shared_ptr<AuthRepository> auth,
                                     AuthController *authController, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_auth(std::move(auth)), m_authController(authController) {
    build();
}

ProfileController::~ProfileController() = default;

QString ProfileController::fullName() const { return shownUser() ? shownUser()->fullName() : QString(); }
QString ProfileController::email() const { return shownUser() ? shownUser()->email() : QString(); }
QString ProfileController::displayName() const { return shownUser() ? shownUser()->displayName() : QString(); }
QString ProfileController::initials() const { return shownUser() ? shownUser()->initials() : QStringLiteral("?"); }
QString ProfileController::avatarUrl() const {
    return shownUser() ? shownUser()->avatarUrl().value_or(QString()) : QString();
}
bool ProfileController::twoFactorEnabled() const { return shownUser() && shownUser()->twoFactorEnabled(); }
QDateTime ProfileController::createdAt() const {
    if (!shownUser() || !shownUser()->createdAt()) return {};
    // Cut to whole milliseconds, the unit QDateTime takes here: 1.2345 s after the epoch becomes
    // 1234.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(shownUser()->createdAt()->time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(millis.count());
}

void ProfileController::setState(State state) {
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> ProfileController::build() {
    QPointer<ProfileController> self(this);
    const std::shared_ptr<AuthRepository> auth = m_auth;
    std::optional<User> fallback;
    // Copied before the request, so a sign-in state that changes during the wait does not alter
    // what a failure falls back to.
    if (m_authController && m_authController->state().user) fallback = m_authController->state().user;
    try {
        User user = co_await auth->me();
        if (!self) co_return;
        setState(State::data(std::move(user)));
    } catch (...) {
        if (!self) co_return;
        // The first open while offline still shows who is signed in, and says nothing.
        if (fallback)
            setState(State::data(std::move(*fallback)));
        else
            setState(m_state.failed(std::current_exception(), messageOfFailure(std::current_exception())));
    }
}

QCoro::Task<void> ProfileController::refresh() {
    QPointer<ProfileController> self(this);
    const std::shared_ptr<AuthRepository> auth = m_auth;
    if (!m_state.isLoading()) setState(m_state.refreshing());
    std::optional<User> user;
    std::exception_ptr failure;
    try {
        user = co_await auth->me();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (user) {
        apply(std::move(*user));
    } else {
        setState(m_state.failed(failure, messageOfFailure(failure)));
    }
}

void ProfileController::startRefresh() { refresh(); }

QCoro::Task<void> ProfileController::revalidate() {
    // Only a settled value is checked silently: while loading, or after an error, this returns
    // without a request.
    if (m_state.isLoading() || m_state.hasError() || !m_state.hasValue()) co_return;
    QPointer<ProfileController> self(this);
    const std::shared_ptr<AuthRepository> auth = m_auth;
    std::optional<User> user;
    try {
        user = co_await auth->me();
    } catch (...) {
        // What is shown stays; the next opening tries again.
    }
    if (self && user) self->apply(std::move(*user));
}

void ProfileController::apply(User user) {
    // The application-wide state learns of it first; applyUser cannot fail
    // towards us (its keychain write is its own business).
    if (m_authController) m_authController->applyUser(user);
    // The move comes last, since applyUser above still reads the same user.
    setState(State::data(std::move(user)));
}

QCoro::Task<void> ProfileController::changeName(QString name) {
    QPointer<ProfileController> self(this);
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    User user = co_await profile->updateProfile(std::move(name));
    if (self) self->apply(std::move(user));
}

// Nothing of this object is used after the wait, so no QPointer is needed; the local shared_ptr
// keeps the repository alive until the answer is in.
QCoro::Task<void> ProfileController::changePassword(QString currentPassword, QString newPassword) {
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    co_await profile->changePassword(std::move(currentPassword), std::move(newPassword));
}

QCoro::Task<void> ProfileController::changeEmail(QString currentPassword, QString newEmail) {
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    co_await profile->changeEmail(std::move(currentPassword), std::move(newEmail));
}

QCoro::Task<TwoFactorSetup> ProfileController::beginTwoFactorSetup() {
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    co_return co_await profile->setupTwoFactor();
}

QCoro::Task<QStringList> ProfileController::enableTwoFactor(QString code) {
    QPointer<ProfileController> self(this);
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    QStringList codes = co_await profile->enableTwoFactor(std::move(code));
    if (self) {
        // The answer holds codes, not a user, so the flag is set on a copy of the shown record.
        // apply() takes that copy by value, so it does not depend on current once setState
        // replaces the record behind it.
        if (const User *current = self->m_state.currentValue()) self->apply(current->copyWith(true));
    }
    // The codes reach the caller even when this object is gone or has no record to update.
    co_return codes;
}

QCoro::Task<void> ProfileController::disableTwoFactor(QString code) {
    QPointer<ProfileController> self(this);
    const std::shared_ptr<ProfileRepository> profile = m_profile;
    co_await profile->disableTwoFactor(std::move(code));
    if (self) {
        // Reached only when the repository call succeeded; if it throws, the caller gets the error
        // and the shown flag stays as it was.
        if (const User *current = self->m_state.currentValue()) self->apply(current->copyWith(false));
    }
}
