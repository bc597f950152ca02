/*
 * Validates the address, sends the reset request through AuthForm::perform, and flips to the
 * confirmation on success; a refused address never reaches the repository.
 */
#include "features/auth/presentation/forgot_password_form.h"

#include "core/router/app_router.h"
#include "core/utils/validators.h"
#include "features/auth/data/auth_repository.h"

#include <QPointer>

ForgotPasswordForm::ForgotPasswordForm(QObject *parent) : AuthForm(parent) {}

void ForgotPasswordForm::setEmail(const QString &value) {
    if (value == m_email) return;
    m_email = value;
    emit emailChanged();
}

void ForgotPasswordForm::submit() {
    if (busy() || !services()) return;
    // No error from the validator becomes an empty string, which counts as valid below.
    m_emailError = Validators::email(m_email).value_or(QString());
    emit errorsChanged();
    if (!m_emailError.isEmpty()) {
        emit correct(fieldToCorrect());
        return;
    }

    emit started();
    const std::shared_ptr<AuthRepository> repository = services()->repository();
    QPointer<ForgotPasswordForm> self(this);
    perform(repository->forgotPassword(m_email.trimmed()), [self] {
        // `self` needs no null check, because run() calls this only while the form exists. A
        // repeated success emits nothing.
        if (self->m_sent) return;
        self->m_sent = true;
        emit self->sentChanged();
    });
}

void ForgotPasswordForm::backToLogin() {
    if (AppRouter *r = router()) r->go(QStringLiteral("/login"));
}
