#include "features/profile/presentation/profile_view_model.h"

#include "features/auth/application/auth_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/signed_in_account.h"

ProfileViewModel::ProfileViewModel(QObject *parent) : QObject(parent) {}

ProfileViewModel::~ProfileViewModel() = default;

void ProfileViewModel::setAuth(AuthController *auth) {
    if (auth == m_auth) return;
    m_auth = auth;
    emit authChanged();
}

void ProfileViewModel::setAccount(SignedInAccount *account) {
    if (account == m_account) return;
    if (m_profile) disconnect(m_profile, nullptr, this, nullptr);
    m_account = account;
    m_profile = account ? account->profile() : nullptr;
    emit accountChanged();
    if (!m_profile) return;
    connect(m_profile, &ProfileController::stateChanged, this, &ProfileViewModel::update);
    update();
    // Opened again over a user loaded before: fetched anew in the background
    // (an address confirmed meanwhile shows), the page keeping what it shows.
    m_profile->revalidate();
}

QString ProfileViewModel::loadFailedMessage() { return QStringLiteral("Nem sikerült betölteni a profilt."); }

QString ProfileViewModel::messageFor(Outcome outcome) {
    switch (outcome) {
    case Outcome::NameChanged: return QStringLiteral("Név frissítve.");
    case Outcome::PasswordChanged: return QStringLiteral("Jelszó módosítva.");
    case Outcome::EmailChangeStarted: return QStringLiteral("Megerősítő emailt küldtünk az új címre.");
    case Outcome::TwoFactorEnabled: return QStringLiteral("2FA bekapcsolva.");
    case Outcome::TwoFactorDisabled: return QStringLiteral("2FA kikapcsolva.");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new outcome has no message.
    return QString();
}

void ProfileViewModel::update() {
    if (!m_profile) return;
    const ProfileController::State &state = m_profile->state();
    View view = m_view;
    switch (state.kind()) {
    case ProfileController::State::Kind::Data: view = View::Content; break;
    case ProfileController::State::Kind::Error: {
        view = View::Error;
        const QString message = m_profile->errorMessage();
        m_errorMessage = message.isEmpty() ? loadFailedMessage() : message;
        break;
    }
    case ProfileController::State::Kind::Loading:
        // A refresh keeps what was on screen: the content, or the error view
        // (also when the error carries an earlier user), or the first spinner.
        // A page opened while a refresh runs shows what that refresh started from.
        if (m_view == View::Loading && m_profile->hasUser())
            view = View::Content;
        else if (m_view == View::Loading && m_profile->hasError()) {
            view = View::Error;
            const QString message = m_profile->errorMessage();
            m_errorMessage = message.isEmpty() ? loadFailedMessage() : message;
        }
        break;
    }
    m_view = view;
    // Kept apart from the holder: the page still shows them while it slides
    // out after its account has gone.
    m_fullName = m_profile->fullName();
    m_email = m_profile->email();
    m_initials = m_profile->hasUser() ? m_profile->initials() : QStringLiteral("?");
    m_twoFactorEnabled = m_profile->twoFactorEnabled();
    emit changed();
}

bool ProfileViewModel::refreshing() const { return m_view == View::Content && m_profile && m_profile->loading(); }

QString ProfileViewModel::nameSubtitle() const {
    const QString name = fullName();
    return name.isEmpty() ? QStringLiteral("Nincs megadva") : name;
}

void ProfileViewModel::refresh() {
    if (m_profile) m_profile->startRefresh();
}

void ProfileViewModel::signOut() {
    if (m_auth) m_auth->startLogout();
}

void ProfileViewModel::finished(Outcome outcome, const QVariant &result) {
    // The type is checked first because toBool() alone would also accept values such as 1 or a
    // non-empty text.
    const bool success = result.typeId() == QMetaType::Bool && result.toBool();
    if (!success || m_closed || m_view != View::Content) return;
    emit snack(messageFor(outcome));
}
