#include "core/router/app_router.h"

#include "features/auth/application/auth_controller.h"

#include <QUrlQuery>

namespace {

// Who may be on a page: the splash while the sign-in is being restored, the
// signed-out pages without a user, every other page with one.
enum class Area { Splash, SignedOut, SignedIn };

struct Route {
    const char *path;
    const char *page; // the QML file, under its module in the resources
    Area area;
};

// The route table: flat, no nesting, no path parameters. A page is one line.
constexpr Route routes[] = {
    {"/splash", "Veltrin/App/core/router/SplashScreen.qml", Area::Splash},
    {"/login", "Veltrin/Auth/screens/LoginScreen.qml", Area::SignedOut},
    {"/register", "Veltrin/Auth/screens/RegisterScreen.qml", Area::SignedOut},
    {"/forgot-password", "Veltrin/Auth/screens/ForgotPasswordScreen.qml", Area::SignedOut},
    {"/verify-email", "Veltrin/Auth/screens/VerifyEmailScreen.qml", Area::SignedOut},
    {"/", "Veltrin/Home/HomeScreen.qml", Area::SignedIn},
    {"/profile", "Veltrin/Profile/screens/ProfileScreen.qml", Area::SignedIn},
};

// The match is exact, so "/login/" is not found. The pointer refers to the static table and stays
// valid.
const Route *findRoute(const QString &path) {
    for (const Route &route : routes)
        if (path == QLatin1String(route.path)) return &route;
    return nullptr;
}

} // namespace

void RouterRefresh::setValue(AuthStatus value) {
    if (value == m_value) return;
    // Stored before the signal, because `reevaluate` reads the value again through `resolve`.
    m_value = value;
    emit changed();
}

bool AppRouter::isSignedOutArea(const QString &path) {
    const Route *route = findRoute(path);
    return route && route->area == Area::SignedOut;
}

bool AppRouter::isKnownPath(const QString &path) { return findRoute(path) != nullptr; }

std::optional<QString> AppRouter::redirect(AuthStatus status, const QString &path) {
    const QString splash = QStringLiteral("/splash");
    const QString login = QStringLiteral("/login");
    const QString home = QStringLiteral("/");
    switch (status) {
    case AuthStatus::Unknown:
        if (path == splash) return std::nullopt;
        return splash;
    case AuthStatus::Authenticated:
        if (const Route *route = findRoute(path); route && route->area == Area::SignedIn) return std::nullopt;
        // The signed-out area, the splash, and anything outside the table.
        return home;
    case AuthStatus::Unauthenticated:
        if (isSignedOutArea(path)) return std::nullopt;
        return login;
    }
    return std::nullopt;
}

// "/verify-email?email=x" gives "/verify-email", and "?email=x" gives "/".
QString AppRouter::pathOf(const QString &location) {
    const QString path = QUrl(location).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString AppRouter::queryParameter(const QString &location, const QString &name) {
    // The query is split while still encoded, so a %26 inside a value is not taken for a
    // separator. Decoding happens once, on the value that was found: "email=a%2Bb%40c" gives
    // "a+b@c".
    const QUrlQuery query(QUrl(location).query(QUrl::FullyEncoded));
    if (!query.hasQueryItem(name)) return QString();
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QUrl AppRouter::pageUrl(const QString &location) {
    const Route *route = findRoute(pathOf(location));
    if (!route) return QUrl();
    return QUrl(QStringLiteral("qrc:/") + QLatin1String(route->page));
}

QVariantMap AppRouter::pageProperties(const QString &location) {
    QVariantMap properties;
    if (pathOf(location) == QLatin1String("/verify-email"))
        properties.insert(QStringLiteral("email"), queryParameter(location, QStringLiteral("email")));
    // The sign-in page after a registration: the address already typed.
    if (pathOf(location) == QLatin1String("/login")) {
        const QString email = queryParameter(location, QStringLiteral("email"));
        if (!email.isEmpty()) properties.insert(QStringLiteral("email"), email);
    }
    return properties;
}

AppRouter::AppRouter(std::shared_ptr<RouterRefresh> refresh, QString initial, RedirectFunction redirectFunction,
                     QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh)), m_redirect(std::move(redirectFunction)) {
    // Falls back to the unredirected location when the redirects do not settle, so the stack is
    // never empty from here on. With the status Unknown and the default table, "/login" starts as
    // "/splash". No signal is emitted for this first entry.
    m_stack = {resolve(initial).value_or(initial)};
    connect(m_refresh.get(), &RouterRefresh::changed, this, &AppRouter::reevaluate);
}

// Only the path is given to the redirect function, but a target that may stay keeps its query. A
// redirect replaces the whole location, query included.
std::optional<QString> AppRouter::resolve(QString target) const {
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = m_redirect(m_refresh->value(), pathOf(target));
        if (!next) return target;
        // Tested before following, so with a limit of 5 the fifth redirect is still followed and a
        // sixth gives up.
        if (redirects == redirectLimit) return std::nullopt;
        target = *next;
    }
}

void AppRouter::go(const QString &location) {
    const std::optional<QString> target = resolve(location);
    if (!target) return;
    // The stack changes before the signals, so a slot that reads `location` or `canGoBack` sees
    // the new state.
    m_stack = {*target};
    emit navigated(Replace, *target);
    emit locationChanged();
}

void AppRouter::push(const QString &location) {
    const std::optional<QString> target = resolve(location);
    if (!target) return;
    // The redirected target is what gets stacked, and the same location may be stacked twice.
    m_stack.append(*target);
    emit navigated(Push, *target);
    emit locationChanged();
}

bool AppRouter::back() {
    // The last page is never removed, which keeps `location()` meaningful. The page beneath is
    // shown without asking the redirect function again.
    if (m_stack.size() < 2) return false;
    m_stack.removeLast();
    emit navigated(Pop, location());
    emit locationChanged();
    return true;
}

void AppRouter::reevaluate() {
    const std::optional<QString> target = resolve(location());
    // Without the comparison, a status change that leaves the current page allowed would still
    // call `go` and throw away the pages beneath it.
    if (!target || *target == location()) return;
    go(*target);
}

QString encodeUriComponent(const QString &text) {
    // Qt already leaves letters, digits and - . _ ~ alone; the list adds the other characters to
    // keep. "a+b@c" becomes "a%2Bb%40c", which `queryParameter` turns back.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

const Provider<AppRouter> routerProvider("routerProvider",
                                         [](ProviderContainer &container) -> std::shared_ptr<AppRouter> {
                                             AuthController &auth = container.read(authControllerProvider);
                                             auto refresh = std::make_shared<RouterRefresh>(auth.status());
                                             auto router = std::make_shared<AppRouter>(refresh);
                                             // The listener lives as long as the router: it is a child of it.
                                             QObject::connect(&auth, &AuthController::stateChanged, router.get(),
                                                              [refresh, &auth] { refresh->setValue(auth.status()); });
                                             return router;
                                         });
