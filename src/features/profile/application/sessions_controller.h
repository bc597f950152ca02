#pragma once

#include "core/utils/async_value.h"
#include "features/profile/data/models/active_session.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

class ProfileRepository;

// The account's active sessions, as the backend lists them, and signing them
// out. The list is never changed here: a signed-out session goes away when the
// reload after it brings the backend's new list. Operations may overlap (the
// sessions section has no busy flag); the one that ends last wins. Belongs to
// one account (SignedInAccount) and dies with it.
class SessionsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The error state, also while a refresh of it runs.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The ApiException's message; empty for other errors and without an error.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // A list to show: the data state, or a refresh of it (possibly empty).
    Q_PROPERTY(bool hasSessions READ hasSessions NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    using State = AsyncValue<QList<ActiveSession>>;

    // Starts the first load at once.
    explicit SessionsController(std::shared_ptr<ProfileRepository> repository, QObject *parent = nullptr);
    ~SessionsController() override;

    const State &state() const { return m_state; }
    // The shown list; empty without one.
    QList<ActiveSession> sessions() const { return m_state.valueOr({}); }
    bool loading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.hasError(); }
    QString errorMessage() const { return m_state.errorMessage(); }
    bool hasSessions() const { return m_state.hasValue(); }
    int count() const { return m_state.value() ? int(m_state.value()->size()) : 0; }

    // Loads the list again; never fails: a failure ends in the error state.
    QCoro::Task<void> refresh();
    Q_INVOKABLE void startRefresh();
    // A quiet reload for a view that opens over a shown list: only while the
    // state is data, without passing through refreshing; a failure changes
    // nothing. Never fails.
    QCoro::Task<void> revalidate();
    // Signs one session out, then reloads and waits for it. A failed sign-out
    // reaches the caller and nothing is reloaded; a failed reload ends in the
    // error state, the call itself still succeeds.
    QCoro::Task<void> revoke(QString sessionId);
    QCoro::Task<void> revokeOthers();

signals:
    void stateChanged();

private:
    QCoro::Task<void> build();
    void setState(State state);

    std::shared_ptr<ProfileRepository> m_repository;
    State m_state = State::loading();
};
