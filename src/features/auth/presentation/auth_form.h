#pragma once

#include "features/auth/presentation/auth_services.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

class ApiException;

// What the signed-out screens' view-models share: the services they work with
// (set by the page: `services: AuthServices`), the busy flag that guards the
// one request, and the way a failure reaches the page (one snack bar with the
// message).
class AuthForm : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AuthServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit AuthForm(QObject *parent = nullptr);

    AuthServices *services() const { return m_services; }
    void setServices(AuthServices *services);

    bool busy() const { return m_busy; }

    void classBegin() override {}
    // The page is complete (its properties set).
    void componentComplete() override {}

    // The page left the navigation stack. It may still be drawn while it slides
    // out, but the outcome of a request still running is dropped from now on.
    Q_INVOKABLE void close() { m_closed = true; }

    // Shown by the page in place of anything that is not a backend failure.
    static QString unknownErrorMessage();

signals:
    void servicesChanged();
    void busyChanged();
    // Show `message` alone: the page dismisses any snack bar it shows first.
    void snack(const QString &message);
    // A valid submit is about to send: the page drops the keyboard focus.
    void started();
    // Something must be corrected in `field` (a name the page knows): the
    // page gives that field the keyboard focus. After a refused submit and
    // after a failed request, so that the person can retype and press Enter.
    void correct(const QString &field);

protected:
    bool closed() const { return m_closed; }
    AppRouter *router() const;
    AuthController *auth() const;
    void setBusy(bool busy);

    // Gives true when it dealt with the failure itself (no snack bar then).
    using ApiErrorHandler = std::function<bool(const ApiException &)>;

    // Runs `call` under the busy flag. Once it ends, and only if this form still
    // exists and is not closed: `onSuccess` on success, else `onApiError` for an
    // ApiException and, unless it handled it, showFailure() with its message (the
    // fixed fallback for any other failure); then the flag clears.
    void perform(QCoro::Task<void> call, std::function<void()> onSuccess = {}, ApiErrorHandler onApiError = {});

    // How a failure reaches the person: one snack bar on the page.
    virtual void showFailure(const QString &message) { emit snack(message); }
    // The field that a failed request leaves to correct; empty for none.
    virtual QString fieldToCorrect() const { return {}; }

private:
    QCoro::Task<void> run(QCoro::Task<void> call, std::function<void()> onSuccess, ApiErrorHandler onApiError);

    QPointer<AuthServices> m_services;
    bool m_busy = false;
    bool m_closed = false;
};
