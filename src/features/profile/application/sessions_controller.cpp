/*
 * Holds the session list as one loading, data or error state and replaces it whole whenever a
 * fetch ends. The constructor starts the first fetch; refresh shows progress and errors, while
 * revalidate only replaces a shown list on success. Both sign-out calls go to the repository and
 * then await refresh. Each coroutine keeps a QPointer to the controller and its own repository
 * reference, because the controller may be deleted during a wait.
 */
#include "features/profile/application/sessions_controller.h"

#include "features/auth/application/auth_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/data/profile_repository.h"

#include <QPointer>

#include <optional>

SessionsController::SessionsController(std::shared_ptr<ProfileRepository> repository, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)) {
    build();
}

SessionsController::~SessionsController() = default;

void SessionsController::setState(State state) {
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> SessionsController::build() {
    QPointer<SessionsController> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    try {
        QList<ActiveSession> sessions = co_await repository->sessions();
        if (self) self->setState(State::data(std::move(sessions)));
    } catch (...) {
        if (self)
            self->setState(self->m_state.failed(std::current_exception(), messageOfFailure(std::current_exception())));
    }
}

QCoro::Task<void> SessionsController::refresh() {
    QPointer<SessionsController> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    // A first load or another refresh already shows as loading, so the state is left alone then.
    if (!m_state.isLoading()) setState(m_state.refreshing());
    std::optional<QList<ActiveSession>> sessions;
    std::exception_ptr failure;
    try {
        sessions = co_await repository->sessions();
    } catch (...) {
        failure = std::current_exception();
    }
    // Past this check members can be used directly, since nothing below waits again.
    if (!self) co_return;
    if (sessions)
        setState(State::data(std::move(*sessions)));
    else
        setState(m_state.failed(failure, messageOfFailure(failure)));
}

void SessionsController::startRefresh() { refresh(); }

QCoro::Task<void> SessionsController::revalidate() {
    // A refresh of a shown list also has a value, so the value test alone would not keep this out
    // of running refreshes.
    if (m_state.isLoading() || m_state.hasError() || !m_state.hasValue()) co_return;
    QPointer<SessionsController> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    std::optional<QList<ActiveSession>> sessions;
    try {
        sessions = co_await repository->sessions();
    } catch (...) {
        // What is shown stays; "Frissítés" and the next opening try again.
    }
    if (self && sessions) self->setState(State::data(std::move(*sessions)));
}

QCoro::Task<void> SessionsController::revoke(QString sessionId) {
    QPointer<SessionsController> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    // An exception leaves the coroutine here, so the reload below runs only after a successful
    // sign-out.
    co_await repository->revokeSession(std::move(sessionId));
    if (self) co_await self->refresh();
}

QCoro::Task<void> SessionsController::revokeOthers() {
    QPointer<SessionsController> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    co_await repository->revokeOtherSessions();
    if (self) co_await self->refresh();
}
