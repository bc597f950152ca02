#include "features/auth/presentation/auth_form.h"

#include "core/network/api_exception.h"
#include "core/router/app_router.h"

#include <QPointer>

#include <optional>

AuthForm::AuthForm(QObject *parent) : QObject(parent) {}

void AuthForm::setServices(AuthServices *services) {
    if (services == m_services) return;
    m_services = services;
    emit servicesChanged();
}

QString AuthForm::unknownErrorMessage() { return ApiException::unknownMessage(); }

AppRouter *AuthForm::router() const { return m_services ? m_services->router() : nullptr; }
AuthController *AuthForm::auth() const { return m_services ? m_services->auth() : nullptr; }

void AuthForm::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void AuthForm::perform(QCoro::Task<void> call, std::function<void()> onSuccess, ApiErrorHandler onApiError) {
    setBusy(true);
    // Runs on by itself; its frame goes when it finishes.
    run(std::move(call), std::move(onSuccess), std::move(onApiError));
}

QCoro::Task<void> AuthForm::run(QCoro::Task<void> call, std::function<void()> onSuccess, ApiErrorHandler onApiError) {
    QPointer<AuthForm> self(this);
    std::optional<QString> failure;
    std::optional<ApiException> apiError;
    try {
        co_await std::move(call);
    } catch (const ApiException &error) {
        failure = error.message();
        apiError = error;
    } catch (...) {
        // A wrong-shaped answer and the like: the user still gets a word, and
        // nothing escapes into the event loop.
        failure = unknownErrorMessage();
    }
    if (!self || self->m_closed) co_return; // the page is gone: drop the outcome
    bool shown = false;
    if (failure) {
        shown = !(apiError && onApiError && onApiError(*apiError));
        if (shown) showFailure(*failure);
    } else if (onSuccess) {
        onSuccess();
    }
    if (!self) co_return;
    setBusy(false);
    if (shown) {
        if (const QString field = fieldToCorrect(); !field.isEmpty()) emit correct(field);
    }
}
