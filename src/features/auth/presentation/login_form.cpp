#include "features/auth/presentation/login_form.h"

#include "core/router/app_router.h"
#include "core/utils/provider_container.h"
#include "core/utils/validators.h"
#include "features/auth/application/auth_controller.h"

LoginForm::LoginForm(ProviderContainer *container, QObject *parent) : AuthForm(container, parent) {}

void LoginForm::setEmail(const QString &email) {
    if (email == m_email) return;
    m_email = email;
    emit emailChanged();
}

void LoginForm::setPassword(const QString &password) {
    if (password == m_password) return;
    m_password = password;
    emit passwordChanged();
}

void LoginForm::submit() {
    if (busy() || !container()) return;
    m_emailError = Validators::email(m_email).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    emit errorsChanged();
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty()) return;

    emit started();
    AuthController &auth = container()->read(authControllerProvider);
    // The address without surrounding blanks, the password exactly as typed.
    // Success needs nothing here: the new status re-routes to home.
    perform(auth.login(m_email.trimmed(), m_password));
}

void LoginForm::openRegister() {
    if (AppRouter *r = router()) r->push(QStringLiteral("/register"));
}

void LoginForm::openForgotPassword() {
    if (AppRouter *r = router()) r->push(QStringLiteral("/forgot-password"));
}
