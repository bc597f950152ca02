#include "features/profile/presentation/widgets/sessions_section_model.h"

#include "core/network/api_exception.h"
#include "features/profile/application/sessions_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QCoro/QCoroTask>

namespace {

// Signs out through `operation`, then tells the outcome: the success text, an
// ApiException's message, nothing for other failures. The controller is used
// only before the first wait: its task runs on when its account goes.
template <class Operation>
QCoro::Task<void> signOut(QPointer<SessionsSectionModel> self, SessionsController *controller, Operation operation,
                          QString success) {
    QString message;
    try {
        co_await operation(*controller);
        message = success;
    } catch (const ApiException &e) {
        message = e.message();
    } catch (...) {}
    if (self && !message.isEmpty()) emit self->snack(message);
}

} // namespace

namespace {
// "5 perce" moves on by the minute: looking more often changes nothing.
constexpr std::chrono::milliseconds kLabelInterval = std::chrono::minutes(1);
} // namespace

SessionsSectionModel::SessionsSectionModel(QObject *parent)
    : QObject(parent), m_sessions(new SessionListModel(this)), m_labelClock(new QTimer(this)) {
    m_labelClock->setInterval(kLabelInterval);
    connect(m_labelClock, &QTimer::timeout, m_sessions, &SessionListModel::relabel);
}

void SessionsSectionModel::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    if (shown) {
        // Back after a while (a page above, the window minimised): caught up at once.
        if (m_sessions->count() > 0 && m_sessions->now() - m_sessions->labelsAt() >= m_labelClock->intervalAsDuration())
            m_sessions->relabel();
        m_labelClock->start();
    } else {
        m_labelClock->stop();
    }
    emit shownChanged();
}

void SessionsSectionModel::setLabelInterval(std::chrono::milliseconds interval) { m_labelClock->setInterval(interval); }

SessionsSectionModel::~SessionsSectionModel() = default;

void SessionsSectionModel::setAccount(SignedInAccount *account) {
    if (account == m_account) return;
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
    m_account = account;
    // Showing the section is the first use of the holder: its first load starts here.
    m_controller = account ? account->sessions() : nullptr;
    emit accountChanged();
    if (!m_controller) {
        // Signed out: the rows of that account go at once.
        if (m_sessions->count() > 0) m_sessions->reset({});
        m_loaded = false;
        emit changed();
        return;
    }
    connect(m_controller, &SessionsController::stateChanged, this, &SessionsSectionModel::sync);
    sync();
    // Shown again over a list loaded before: reloaded in the background, so a
    // sign-in made elsewhere shows without "Frissítés"; the list stays meanwhile.
    m_controller->revalidate();
}

void SessionsSectionModel::sync() {
    if (m_controller && m_controller->hasSessions()) {
        const QList<ActiveSession> list = m_controller->sessions();
        if (!m_loaded) {
            m_sessions->reset(list);
            m_loaded = true;
        } else if (!m_sessions->holds(list)) {
            m_sessions->update(list);
        } else {
            m_sessions->relabel(); // the same list, an hour later: "épp most" no more
        }
    }
    emit changed();
}

SessionsSectionModel::Content SessionsSectionModel::content() const {
    if (!m_controller) return Loading;
    // An error comes first, even when sessions from an earlier load are still held.
    if (m_controller->hasError()) return Error;
    if (m_controller->hasSessions()) return m_controller->count() == 0 ? Empty : List;
    return Loading;
}

QString SessionsSectionModel::errorText() const {
    if (!m_controller || !m_controller->hasError()) return QString();
    const QString message = m_controller->errorMessage();
    return message.isEmpty() ? QStringLiteral("Nem sikerült betölteni a munkameneteket.") : message;
}

void SessionsSectionModel::refresh() {
    if (m_controller) m_controller->startRefresh();
}

void SessionsSectionModel::revoke(const QString &sessionId) {
    if (!m_controller) return;
    signOut(
        this, m_controller.data(), [sessionId](SessionsController &c) { return c.revoke(sessionId); },
        QStringLiteral("Munkamenet kijelentkeztetve."));
}

void SessionsSectionModel::revokeOthers() {
    if (!m_controller) return;
    signOut(
        this, m_controller.data(), [](SessionsController &c) { return c.revokeOthers(); },
        QStringLiteral("A többi munkamenet kijelentkeztetve."));
}
