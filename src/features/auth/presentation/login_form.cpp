#include "features/auth/presentation/login_form.h"

#include "core/network/api_exception.h"
#include "core/router/app_router.h"
#include "core/utils/validators.h"
#include "features/auth/application/auth_controller.h"

namespace {
const QString kLoginPath = QStringLiteral("/login");
}

LoginForm::LoginForm(QObject *parent) : AuthForm(parent) {}

void LoginForm::componentComplete() { watchRouter(); }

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

void LoginForm::setCode(const QString &code) {
    if (code == m_code) return;
    m_code = code;
    emit codeChanged();
}

void LoginForm::setRecoveryCode(const QString &code) {
    if (code == m_recoveryCode) return;
    m_recoveryCode = code;
    emit recoveryCodeChanged();
}

void LoginForm::setStep(bool codeStep, bool recoveryMode) {
    if (codeStep == m_codeStep && recoveryMode == m_recoveryMode) return;
    // Both flags are set before the one signal, so a binding never sees a new step with the old
    // mode.
    m_codeStep = codeStep;
    m_recoveryMode = recoveryMode;
    emit stepChanged();
}

void LoginForm::setCodeError(const QString &message) {
    if (message == m_codeError) return;
    m_codeError = message;
    emit errorsChanged();
}

void LoginForm::submit() {
    if (busy() || !auth()) return;
    if (m_codeStep)
        submitCode();
    else
        submitCredentials();
}

void LoginForm::submitCredentials() {
    m_emailError = Validators::email(m_email).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    emit errorsChanged();
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty()) {
        emit correct(!m_emailError.isEmpty() ? QStringLiteral("email") : QStringLiteral("password"));
        return;
    }

    emit started();
    AuthController &auth = *this->auth();
    // The address without surrounding blanks, the password exactly as typed.
    // Success needs nothing here: the new status re-routes to home.
    perform(auth.login(m_email.trimmed(), m_password), {}, [this](const ApiException &error) {
        if (!error.twoFactorRequired()) return false;
        // The password was right; the step itself says what is needed next.
        setCode(QString());
        setRecoveryCode(QString());
        setCodeError(QString());
        setStep(true, false);
        return true;
    });
}

void LoginForm::submitCode() {
    const QString code = (m_recoveryMode ? m_recoveryCode : m_code).trimmed();
    if (m_recoveryMode && code.isEmpty()) {
        setCodeError(QStringLiteral("Add meg a tartalék kódot."));
        emit correct(fieldToCorrect());
        return;
    }
    if (!m_recoveryMode && code.size() < codeLength) {
        setCodeError(QStringLiteral("Add meg a 6 jegyű kódot."));
        emit correct(fieldToCorrect());
        return;
    }
    setCodeError(QString());

    emit started();
    AuthController &auth = *this->auth();
    // A wrong code or too many attempts: the backend's message, and the step stays.
    perform(auth.login(m_email.trimmed(), m_password,
                       m_recoveryMode ? SecondFactor::recoveryCode(code) : SecondFactor::otpCode(code)));
}

void LoginForm::toggleRecoveryCode() {
    if (busy() || !m_codeStep) return;
    setCodeError(QString());
    setStep(true, !m_recoveryMode);
}

void LoginForm::back() {
    if (busy() || !m_codeStep) return;
    setCodeError(QString());
    setCode(QString());
    setRecoveryCode(QString());
    setStep(false, false);
}

void LoginForm::openRegister() {
    if (AppRouter *r = router()) r->push(QStringLiteral("/register"));
}

void LoginForm::openForgotPassword() {
    if (AppRouter *r = router()) r->push(QStringLiteral("/forgot-password"));
}

bool LoginForm::onTop() const {
    const AppRouter *r = router();
    // Without a router the page counts as on top, so a message is shown at once rather than held
    // with nothing to release it.
    return !r || AppRouter::pathOf(r->location()) == kLoginPath;
}

QString LoginForm::fieldToCorrect() const {
    // A page under another one leaves the focus to the page shown.
    if (!onTop()) return {};
    if (!m_codeStep) return QStringLiteral("password");
    return m_recoveryMode ? QStringLiteral("recoveryCode") : QStringLiteral("code");
}

void LoginForm::showFailure(const QString &message) {
    // Not into the snack-bar host of a page that lies under another one.
    if (onTop()) {
        // Showing a newer failure also drops an older held one, which would otherwise pop up at a
        // later location change.
        m_held.reset();
        emit snack(message);
    } else {
        m_held = message;
    }
}

void LoginForm::watchRouter() {
    if (m_watching) return;
    AppRouter *r = router();
    if (!r) return;
    m_watching = true;
    // The session that a refused token ended: said once, by the first sign-in
    // page after it, on the next turn so that the page is complete.
    if (const auto notice = auth()->takeSessionNotice()) {
        QMetaObject::invokeMethod(
            this,
            [this, message = *notice] {
                if (!closed()) showFailure(message);
            },
            Qt::QueuedConnection);
    }
    connect(r, &AppRouter::locationChanged, this, [this] {
        if (!m_held || closed() || !onTop()) return;
        const QString message = *m_held;
        m_held.reset();
        emit snack(message);
        emit correct(fieldToCorrect());
    });
}
