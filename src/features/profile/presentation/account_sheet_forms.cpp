/*
 * Checks what is typed into the name, password and email sheets and sends it as a profile change.
 * Each submit follows one path: drop out while busy or without a profile, validate into the field
 * errors, stop at the first bad field through refuse, then pass the controller's task to perform.
 * The base class owns the rest, the busy flag, the banner and the final signal, so the derived
 * forms only supply texts, rules and a fallback message.
 */
#include "features/profile/presentation/account_sheet_forms.h"

#include "core/network/api_exception.h"
#include "core/utils/validators.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QPointer>

#include <optional>

AccountSheetForm::AccountSheetForm(QObject *parent) : QObject(parent) {}

// The account is held weakly, so controller() gives null again once the account is destroyed, and
// submit then does nothing.
void AccountSheetForm::setAccount(SignedInAccount *account) {
    if (account == m_account) return;
    m_account = account;
    emit accountChanged();
}

AccountSheetForm::~AccountSheetForm() = default;

// Asked only when needed, so a sheet opened and dismissed starts no first load.
ProfileController *AccountSheetForm::controller() const { return m_account ? m_account->profile() : nullptr; }

void AccountSheetForm::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void AccountSheetForm::setErrorText(const QString &text) {
    if (text == m_errorText) return;
    m_errorText = text;
    emit errorTextChanged();
}

// The task has already started when it arrives here, as QCoro tasks run eagerly. Busy must be set
// before run, because a call that finished at once lets run clear the flag before it returns.
void AccountSheetForm::perform(QCoro::Task<void> call, QString fallback) {
    setBusy(true);
    setErrorText(QString());
    // Runs on by itself; its frame goes when it finishes.
    run(std::move(call), std::move(fallback));
}

// Both parameters are taken by value so that they live in the coroutine frame; references would
// dangle after the first suspension.
QCoro::Task<void> AccountSheetForm::run(QCoro::Task<void> call, QString fallback) {
    // The form can be destroyed while the call is awaited, so this weak pointer is tested before
    // any member is touched again.
    QPointer<AccountSheetForm> self(this);
    std::optional<QString> failure;
    try {
        co_await std::move(call);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        // Any other exception carries no text meant for the person, so the sheet's own message
        // stands in.
        failure = fallback;
    }
    // The sheet is gone or was dismissed: the change may have happened, but
    // nobody is told here.
    if (!self || self->m_closed) co_return;
    // Banner first, then busy, then the final signal: a handler of succeeded or correct finds the
    // form idle with its error text in place.
    if (failure) setErrorText(*failure);
    setBusy(false);
    if (!failure)
        emit succeeded();
    else
        emit correct(fieldToCorrect());
}

// The order of the list decides which field gets the focus: with an empty first message and a
// filled second one, the second field is named and later ones are not looked at.
bool AccountSheetForm::refuse(std::initializer_list<std::pair<const QString *, const char *>> fields) {
    for (const auto &[error, field] : fields) {
        if (error->isEmpty()) continue;
        emit correct(QString::fromLatin1(field));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

QString EditNameForm::fallbackMessage() { return QStringLiteral("Nem sikerült menteni a nevet."); }

void EditNameForm::setName(const QString &name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

// A validator's missing result becomes an empty string, which refuse reads as a valid field.
void EditNameForm::submit() {
    ProfileController *profile = controller();
    if (busy() || !profile) return;
    m_nameError = Validators::requiredField(m_name).value_or(QString());
    // Sent before refuse, also when validation passed, so that messages left from an earlier
    // attempt disappear.
    emit fieldErrorsChanged();
    if (refuse({{&m_nameError, "name"}})) return;
    perform(profile->changeName(m_name.trimmed()), fallbackMessage());
}

// ---------------------------------------------------------------------------

QString ChangePasswordForm::fallbackMessage() { return QStringLiteral("Nem sikerült módosítani a jelszót."); }

void ChangePasswordForm::setCurrentPassword(const QString &text) {
    if (text == m_current) return;
    m_current = text;
    emit textsChanged();
}

// The only setter here that also rates its text; whether the repetition matches is left to submit.
void ChangePasswordForm::setNewPassword(const QString &text) {
    if (text == m_new) return;
    m_new = text;
    emit textsChanged();
    updateStrength();
}

// Without a profile the estimate runs with no personal words. The signal goes out only when the
// step changes, not on each keystroke.
void ChangePasswordForm::updateStrength() {
    const ProfileController *profile = controller();
    const QStringList words =
        profile ? PasswordStrength::personalWords(profile->email(), profile->fullName()) : QStringList();
    const PasswordStrength::Step step = PasswordStrength::estimate(m_new, words);
    if (step == m_strength) return;
    m_strength = step;
    emit newPasswordStrengthChanged();
}

void ChangePasswordForm::setConfirmation(const QString &text) {
    if (text == m_confirmation) return;
    m_confirmation = text;
    emit textsChanged();
}

// All three fields are checked before refusing, so every wrong one shows its message at once while
// the focus goes to the first.
void ChangePasswordForm::submit() {
    ProfileController *profile = controller();
    if (busy() || !profile) return;
    // the current password is held to the same rule as the new one
    m_currentError = Validators::password(m_current).value_or(QString());
    m_newError = Validators::password(m_new).value_or(QString());
    m_confirmationError = Validators::confirmPassword(m_confirmation, m_new).value_or(QString());
    emit fieldErrorsChanged();
    if (refuse({{&m_currentError, "currentPassword"},
                {&m_newError, "newPassword"},
                {&m_confirmationError, "confirmation"}}))
        return;
    // Unlike the name and the email address, passwords are not trimmed: blanks at either end are
    // part of them.
    perform(profile->changePassword(m_current, m_new), fallbackMessage());
}

// ---------------------------------------------------------------------------

QString ChangeEmailForm::fallbackMessage() { return QStringLiteral("Nem sikerült módosítani az emailt."); }
QString ChangeEmailForm::sameAddressMessage() { return QStringLiteral("Ez már a jelenlegi email címed."); }

void ChangeEmailForm::setCurrentEmail(const QString &text) {
    if (text == m_currentEmail) return;
    m_currentEmail = text;
    emit textsChanged();
}

void ChangeEmailForm::setNewEmail(const QString &text) {
    if (text == m_newEmail) return;
    m_newEmail = text;
    emit textsChanged();
}

void ChangeEmailForm::setPassword(const QString &text) {
    if (text == m_password) return;
    m_password = text;
    emit textsChanged();
}

// Two stages: the field rules first, then the comparison with the current address, which is
// reached only when both fields are valid.
void ChangeEmailForm::submit() {
    ProfileController *profile = controller();
    if (busy() || !profile) return;
    m_newEmailError = Validators::email(m_newEmail).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    emit fieldErrorsChanged();
    if (refuse({{&m_newEmailError, "newEmail"}, {&m_passwordError, "password"}})) return;
    // Trimmed once here, so the comparison and the request use the same text; the case is kept as
    // typed in what is sent.
    const QString address = m_newEmail.trimmed();
    // the address opened with is lower-cased but not trimmed
    if (address.toLower() == m_currentEmail.toLower()) {
        // This refusal goes to the banner, not to the field error, and returns before perform, so
        // busy is never set.
        setErrorText(sameAddressMessage());
        emit correct(QStringLiteral("newEmail"));
        return;
    }
    perform(profile->changeEmail(m_password, address), fallbackMessage());
}
