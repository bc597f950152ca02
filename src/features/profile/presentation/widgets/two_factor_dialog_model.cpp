/*
 * Drives the dialogs that switch two-factor sign-in on and off. The shared base holds the account,
 * the error text and the open flag, and lets a result out through close(). Set-up goes from
 * start(), which fetches a secret, through verify(), which trades a first code for recovery codes,
 * to done(); disabling has the single step submit(). Requests run as detached coroutines that look
 * at the model again after the await and drop their outcome if it is gone or closed.
 */
#include "features/profile/presentation/widgets/two_factor_dialog_model.h"

#include "core/network/api_exception.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/signed_in_account.h"
#include "features/profile/presentation/widgets/secret_clipboard.h"

#include <QFontDatabase>
#include <QCoro/QCoroTask>

TwoFactorDialogModel::TwoFactorDialogModel(QObject *parent) : QObject(parent) {}

TwoFactorDialogModel::~TwoFactorDialogModel() = default;

void TwoFactorDialogModel::setAccount(SignedInAccount *account) {
    if (account == m_account) return;
    m_account = account;
    // A request already running keeps its own task: it ends without effect
    // when the holder goes with its account.
    m_controller = account ? account->profile() : nullptr;
    emit accountChanged();
}

QString TwoFactorDialogModel::monospaceFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

// Only too short a code is refused here: " 12345 " arrives trimmed to 5 characters and gets the
// message, while 6 or more go on to the backend.
QString TwoFactorDialogModel::codeError(const QString &trimmedCode) {
    return trimmedCode.size() < 6 ? QStringLiteral("Add meg a 6 jegyű kódot.") : QString();
}

void TwoFactorDialogModel::setError(const QString &error) {
    m_error = error;
    emit changed();
}

void TwoFactorDialogModel::close(const QVariant &result) {
    if (!m_open) return;
    // Cleared before the signals, so that a handler that closes again returns at the check above
    // and finished is emitted once.
    m_open = false;
    emit changed();
    emit finished(result);
}

void TwoFactorDialogModel::dismiss() { close(QVariant()); }

void TwoFactorDialogModel::codeEdited() {
    if (!m_open || requestRunning() || m_error.isEmpty()) return;
    setError(QString());
}

// --- set-up ---------------------------------------------------------------

TwoFactorSetupModel::Stage TwoFactorSetupModel::stage() const {
    // The codes are asked first because m_setup stays filled after a successful verify().
    // m_loading starts as true, so the stage is Loading even before start(); a finished load
    // without a set-up means Failed.
    if (m_codes) return RecoveryCodes;
    if (m_loading) return Loading;
    return m_setup ? Ready : Failed;
}

QString TwoFactorSetupModel::grouped(const QString &key) {
    QString out;
    // Room for the separators: 10 characters reserve 12, and "ABCDEFGHIJ" becomes "ABCD EFGH IJ",
    // exactly 12.
    out.reserve(key.size() + key.size() / 4);
    for (qsizetype i = 0; i < key.size(); i += 4) {
        if (i > 0) out += QLatin1Char(' ');
        out += key.mid(i, 4);
    }
    return out;
}

void TwoFactorSetupModel::start() {
    // Without a controller m_started stays false, so a call after the account is set can still
    // begin the load.
    if (m_started || !m_controller) return;
    m_started = true;
    // The lambda captures nothing: its temporary object dies at the end of this statement, while
    // parameters are copied into the coroutine's frame and outlive the await.
    [](QPointer<TwoFactorSetupModel> self, ProfileController *controller) -> QCoro::Task<void> {
        std::optional<TwoFactorSetup> setup;
        QString error;
        try {
            setup = co_await controller->beginTwoFactorSetup();
        } catch (const ApiException &e) {
            error = e.message();
        } catch (...) {
            error = QStringLiteral("Nem sikerült elindítani a beállítást.");
        }
        // The dialog may have been closed or destroyed during the await, so self is tested before
        // any member is touched.
        if (!self || !self->m_open) co_return;
        self->m_setup = setup;
        self->m_error = error;
        self->m_loading = false;
        emit self->changed();
    }(this, m_controller.data());
}

void TwoFactorSetupModel::verify(const QString &code) {
    if (!m_open || m_verifying || stage() != Ready) return;
    const QString trimmed = code.trimmed();
    if (const QString error = codeError(trimmed); !error.isEmpty()) {
        setError(error);
        emit retry();
        return;
    }
    // Set before the coroutine begins, so a second press during the request returns at the top.
    m_verifying = true;
    m_error.clear();
    emit changed();
    [](QPointer<TwoFactorSetupModel> self, ProfileController *controller, QString code) -> QCoro::Task<void> {
        std::optional<QStringList> codes;
        QString error;
        try {
            codes = co_await controller->enableTwoFactor(code);
        } catch (const ApiException &e) {
            error = e.message();
        } catch (...) {
            error = QStringLiteral("A kód ellenőrzése nem sikerült.");
        }
        if (!self || !self->m_open) co_return;
        self->m_verifying = false;
        // Having a list decides, not its length: even an empty one moves stage() to RecoveryCodes.
        if (codes)
            self->m_codes = codes;
        else
            self->m_error = error;
        emit self->changed();
        if (!codes) emit self->retry();
    }(this, m_controller.data(), trimmed);
}

void TwoFactorSetupModel::cancel() {
    // Ignored once the recovery codes show: two-factor is on by then, and only done() reports
    // that, with true.
    if (m_verifying || stage() != Ready) return;
    close(false);
}

void TwoFactorSetupModel::leaveFailed() {
    if (stage() != Failed) return;
    close(false);
}

void TwoFactorSetupModel::done() {
    if (stage() != RecoveryCodes) return;
    close(true);
}

void TwoFactorSetupModel::copySecret() {
    if (!m_setup) return;
    // The plain key, without the spaces that grouped() adds for display.
    copySecretToClipboard(m_setup->secret());
    emit snack(QStringLiteral("Kulcs a vágólapra másolva."));
}

void TwoFactorSetupModel::copyRecoveryCodes() {
    if (!m_codes) return;
    copySecretToClipboard(m_codes->join(QLatin1Char('\n')));
    emit snack(QStringLiteral("Kódok a vágólapra másolva."));
}

// --- disable --------------------------------------------------------------

void TwoFactorDisableModel::submit(const QString &code) {
    if (!m_open || m_busy) return;
    const QString trimmed = code.trimmed();
    if (const QString error = codeError(trimmed); !error.isEmpty()) {
        setError(error);
        emit retry();
        return;
    }
    m_busy = true;
    m_error.clear();
    emit changed();
    [](QPointer<TwoFactorDisableModel> self, ProfileController *controller, QString code) -> QCoro::Task<void> {
        bool done = false;
        QString error;
        try {
            co_await controller->disableTwoFactor(code);
            done = true;
        } catch (const ApiException &e) {
            error = e.message();
        } catch (...) {
            error = QStringLiteral("A kikapcsolás nem sikerült.");
        }
        if (!self || !self->m_open) co_return;
        self->m_busy = false;
        // On success close() comes last and the coroutine returns without touching the model
        // again, since a finished handler may remove it.
        if (done) {
            emit self->changed();
            self->close(true);
            co_return;
        }
        self->m_error = error;
        emit self->changed();
        emit self->retry();
    }(this, m_controller.data(), trimmed);
}

void TwoFactorDisableModel::cancel() {
    // While the request runs its outcome is open, so false cannot be reported yet.
    if (m_busy) return;
    close(false);
}
