/*
 * Collects what the user types while registering, checks it on submission and sends it to
 * AuthController, then leads to the page that asks for confirmation of the address. The setters
 * store and announce changed values, and those that feed the strength estimate also recompute it.
 * The second form carries the address on to the sign-in page. Navigation is skipped when there is
 * no router.
 */
#include "features/auth/presentation/register_form.h"

#include "core/router/app_router.h"
#include "core/utils/validators.h"
#include "features/auth/application/auth_controller.h"

#include <QPointer>

namespace {
// An equal value emits nothing, so a binding that writes back what it read settles here. The cast
// is unchecked: owner must be a RegisterForm.
void assign(QString &field, const QString &value, QObject *owner, void (RegisterForm::*signal)()) {
    if (field == value) return;
    field = value;
    emit(static_cast<RegisterForm *>(owner)->*signal)();
}
} // namespace

RegisterForm::RegisterForm(QObject *parent) : AuthForm(parent) {}

void RegisterForm::setFullName(const QString &value) {
    assign(m_fullName, value, this, &RegisterForm::fullNameChanged);
    updateStrength();
}
void RegisterForm::setEmail(const QString &value) {
    assign(m_email, value, this, &RegisterForm::emailChanged);
    updateStrength();
}
void RegisterForm::setPassword(const QString &value) {
    assign(m_password, value, this, &RegisterForm::passwordChanged);
    updateStrength();
}
void RegisterForm::setConfirmation(const QString &value) {
    assign(m_confirmation, value, this, &RegisterForm::confirmationChanged);
}

// Runs after edits of the name, address or password, since all three feed the estimate; a
// keystroke that leaves the step unchanged sends no signal.
void RegisterForm::updateStrength() {
    const PasswordStrength::Step step =
        PasswordStrength::estimate(m_password, PasswordStrength::personalWords(m_email, m_fullName));
    if (step == m_strength) return;
    m_strength = step;
    emit passwordStrengthChanged();
}

QString RegisterForm::verifyLocation(const QString &email) {
    return QStringLiteral("/verify-email?email=") + encodeUriComponent(email);
}

void RegisterForm::submit() {
    if (busy() || !auth()) return;
    // All four checks run before the one signal, so the messages appear together; a passed check
    // stores an empty string, which clears the message of an earlier attempt.
    m_fullNameError = Validators::requiredField(m_fullName).value_or(QString());
    m_emailError = Validators::email(m_email).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    m_confirmationError = Validators::confirmPassword(m_confirmation, m_password).value_or(QString());
    emit errorsChanged();
    // With a valid name but a bad address and password, the loop skips fullName, emits
    // correct("email") and returns before started() or any request.
    const std::pair<const QString &, const char *> fields[] = {{m_fullNameError, "fullName"},
                                                               {m_emailError, "email"},
                                                               {m_passwordError, "password"},
                                                               {m_confirmationError, "confirmation"}};
    for (const auto &[error, field] : fields) {
        if (error.isEmpty()) continue;
        emit correct(QString::fromLatin1(field)); // the first one to correct, in reading order
        return;
    }

    emit started();
    AuthController &auth = *this->auth();
    QPointer<RegisterForm> self(this);
    // Name and address are trimmed, but the password goes out exactly as typed, because a space
    // can be part of it.
    perform(auth.registerAccount(m_email.trimmed(), m_fullName.trimmed(), m_password), [self] {
        // The field as it reads now, not as it was sent.
        if (AppRouter *r = self->router()) r->go(verifyLocation(self->m_email.trimmed()));
    });
}

void RegisterForm::openLogin() {
    if (AppRouter *r = router()) r->go(QStringLiteral("/login"));
}

VerifyEmailForm::VerifyEmailForm(QObject *parent) : AuthForm(parent) {}

void VerifyEmailForm::setEmail(const QString &value) {
    if (value == m_email) return;
    m_email = value;
    emit emailChanged();
}

QString VerifyEmailForm::displayAddress() const {
    return m_email.isEmpty() ? QStringLiteral("a megadott email címed") : m_email;
}

// Without an address the query is left out altogether, not sent as an empty email.
void VerifyEmailForm::proceed() {
    // The sign-in page takes the registered address, so only the password is left to type.
    const QString target =
        m_email.isEmpty() ? QStringLiteral("/login") : QStringLiteral("/login?email=") + encodeUriComponent(m_email);
    if (AppRouter *r = router()) r->go(target);
}

// Nothing is sent (the backend has no such operation): the bar says so rather
// than claim a mail went out.
void VerifyEmailForm::resend() {
    emit snack(QStringLiteral("A linket innen nem tudjuk újraküldeni. Nézd meg a levélszemét (spam) mappát is."));
}
