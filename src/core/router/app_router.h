#pragma once

#include "core/utils/provider_container.h"
#include "features/auth/application/auth_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// Holds the authentication status the redirect reads. Notifies only when the
// value actually changes: a new user with the same status does not re-route.
class RouterRefresh : public QObject {
    Q_OBJECT
public:
    explicit RouterRefresh(AuthStatus initial = AuthStatus::Unknown, QObject *parent = nullptr)
        : QObject(parent), m_value(initial) {}

    AuthStatus value() const { return m_value; }
    void setValue(AuthStatus value);

signals:
    void changed();

private:
    AuthStatus m_value;
};

// The application's locations, the redirects that follow the authentication
// status, and the page stack that the window shows.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QStringList stack READ stack NOTIFY locationChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY locationChanged)
public:
    // How the page stack changed; the view animates accordingly.
    enum Transition { Replace, Push, Pop };
    Q_ENUM(Transition)

    // Gives the location to go to instead, or no value to stay.
    using RedirectFunction = std::function<std::optional<QString>(AuthStatus status, const QString &path)>;

    static constexpr int redirectLimit = 5;
    static QString initialLocation() { return QStringLiteral("/login"); }

    // The one redirect table of the application.
    static std::optional<QString> redirect(AuthStatus status, const QString &path);
    static bool isSignedOutArea(const QString &path);
    // True for the seven locations of the route table.
    static bool isKnownPath(const QString &path);

    // `location` without its query; "/" for an empty path.
    static QString pathOf(const QString &location);
    // The decoded value of a query parameter, or an empty text when it is missing.
    Q_INVOKABLE static QString queryParameter(const QString &location, const QString &name);
    // The page of a location (its QML file), by the route table.
    Q_INVOKABLE static QUrl pageUrl(const QString &location);
    // What the page is given from the location: `email` for /verify-email.
    Q_INVOKABLE static QVariantMap pageProperties(const QString &location);

    explicit AppRouter(std::shared_ptr<RouterRefresh> refresh, QString initial = initialLocation(),
                       RedirectFunction redirectFunction = &AppRouter::redirect, QObject *parent = nullptr);

    QString location() const { return m_stack.isEmpty() ? QString() : m_stack.constLast(); }
    QStringList stack() const { return m_stack; }
    bool canGoBack() const { return m_stack.size() > 1; }
    RouterRefresh &refresh() const { return *m_refresh; }

    // Replaces the whole page stack by the target location (after redirects).
    Q_INVOKABLE void go(const QString &location);
    // Puts the target's page above the current one.
    Q_INVOKABLE void push(const QString &location);
    // Removes the top page of a pushed stack; false when there is nothing beneath.
    Q_INVOKABLE bool back();

signals:
    // The stack changed by `transition`; `location` is the new top.
    void navigated(int transition, const QString &location);
    void locationChanged();

private:
    // The target after at most `redirectLimit` redirects; no value when the
    // function keeps redirecting beyond that.
    std::optional<QString> resolve(QString target) const;
    void reevaluate();

    std::shared_ptr<RouterRefresh> m_refresh;
    RedirectFunction m_redirect;
    QStringList m_stack;
};

// Created on first use by the root view; follows authControllerProvider.
extern const Provider<AppRouter> routerProvider;

// Percent-encodes `text` as a URI component: every UTF-8 byte other than letters,
// digits and - _ . ! ~ * ' ( ) is written as %XX (so "@" and "+" are encoded).
QString encodeUriComponent(const QString &text);
