/*
 * Checks how AppRouter turns a sign-in status and a requested location into a stack of locations.
 * A RouterRefresh holds the status and signals its changes; the router reads it when it is built,
 * on go() and push(), and again after a change. The first tests work on bare routers with a fixed
 * or hand-changed status, then come the static helpers that encode an address, read page
 * properties and pick a page URL. The lifecycle tests at the end run the same rules through
 * AppFixture, where login, logout and session restore change the status.
 */
#include "app/app_fixture.h"

#include "core/router/app_router.h"

#include <QSignalSpy>
#include <QtTest>

using testing_support::waitUntil;

// QTest::addColumn and QFETCH carry the status inside a QVariant, which needs this declaration. It
// must stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(AuthStatus)

namespace {
// Makes a fresh holder per call, so two routers in one test never share a status. A test that
// changes the status later keeps the returned pointer and hands the same one to the router.
std::shared_ptr<RouterRefresh> refreshAt(AuthStatus status) { return std::make_shared<RouterRefresh>(status); }
} // namespace

// Qt Test runs the private slots as tests and calls a matching _data slot first to fill its rows.
// The class has no fields; the tests build their own routers, so their order does not matter.
class AppRouterTest : public QObject {
    Q_OBJECT

private slots:
    // Where each location leads for each status, after the redirects.
    void redirectTable_data() {
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        const auto U = AuthStatus::Unknown, A = AuthStatus::Authenticated, N = AuthStatus::Unauthenticated;
        // The at sign is already percent-encoded, and the signed-out row expects this exact string
        // back, so a router that decoded or rebuilt the query would fail it.
        const QString verify = QStringLiteral("/verify-email?email=a%40b.hu");
        struct Row {
            const char *name;
            AuthStatus status;
            QString target;
            QString shown;
        };
        // A path outside the table ends where a disallowed one does: /splash while unknown, / when
        // signed in, /login when signed out. A redirect also drops the query, as the signed-in
        // verify row shows with a plain "/".
        const Row rows[] = {
            {"unknown splash stays", U, "/splash", "/splash"},
            {"unknown login", U, "/login", "/splash"},
            {"unknown register", U, "/register", "/splash"},
            {"unknown forgot", U, "/forgot-password", "/splash"},
            {"unknown verify", U, verify, "/splash"},
            {"unknown home", U, "/", "/splash"},
            {"unknown profile", U, "/profile", "/splash"},
            {"unknown outside the table", U, "/nowhere", "/splash"},
            {"signed in login", A, "/login", "/"},
            {"signed in register", A, "/register", "/"},
            {"signed in forgot", A, "/forgot-password", "/"},
            {"signed in verify", A, verify, "/"},
            {"signed in splash", A, "/splash", "/"},
            {"signed in home stays", A, "/", "/"},
            {"signed in profile stays", A, "/profile", "/profile"},
            {"signed in outside the table", A, "/nowhere", "/"},
            {"signed out login stays", N, "/login", "/login"},
            {"signed out register stays", N, "/register", "/register"},
            {"signed out forgot stays", N, "/forgot-password", "/forgot-password"},
            {"signed out verify stays with its query", N, verify, verify},
            {"signed out verify without query", N, "/verify-email", "/verify-email"},
            {"signed out splash", N, "/splash", "/login"},
            {"signed out home", N, "/", "/login"},
            {"signed out profile", N, "/profile", "/login"},
            {"signed out outside the table", N, "/nowhere", "/login"},
        };
        for (const Row &row : rows) QTest::newRow(row.name) << row.status << row.target << row.shown;
    }
    void redirectTable() {
        QFETCH(AuthStatus, status);
        QFETCH(QString, target);
        QFETCH(QString, shown);
        AppRouter router(refreshAt(status));
        router.go(target);
        QCOMPARE(router.location(), shown);
        // The stack is compared as well as the location, because go() must leave a single entry
        // and not pile the target on top of the start page.
        QCOMPARE(router.stack(), QStringList{shown});
        // Pushing is redirected the same way.
        AppRouter pushed(refreshAt(status));
        // Read before the push, since the start page depends on the status. A push that is
        // redirected to the page already on top still adds an entry: signed in, pushing /login
        // gives {"/", "/"}.
        const QString base = pushed.location();
        pushed.push(target);
        QCOMPARE(pushed.stack(), (QStringList{base, shown}));
    }

    void initialLocationIsLoginRedirected_data() {
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown") << AuthStatus::Unknown << "/splash";
        QTest::newRow("signed out") << AuthStatus::Unauthenticated << "/login";
        QTest::newRow("signed in") << AuthStatus::Authenticated << "/";
    }
    void initialLocationIsLoginRedirected() {
        QFETCH(AuthStatus, status);
        QFETCH(QString, shown);
        AppRouter router(refreshAt(status));
        QCOMPARE(router.stack(), QStringList{shown});
    }

    void refreshNotifiesOnlyOnAChangeOfStatus() {
        RouterRefresh refresh(AuthStatus::Unknown);
        QSignalSpy spy(&refresh, &RouterRefresh::changed);
        refresh.setValue(AuthStatus::Unknown);
        QCOMPARE(spy.count(), 0);
        refresh.setValue(AuthStatus::Authenticated);
        // Repeats the value just set, so the count of 1 below shows that the second call was
        // silent.
        refresh.setValue(AuthStatus::Authenticated);
        QCOMPARE(spy.count(), 1);
        refresh.setValue(AuthStatus::Unauthenticated);
        QCOMPARE(spy.count(), 2);
    }

    void statusChangeReroutesTheCurrentLocation() {
        auto refresh = refreshAt(AuthStatus::Unknown);
        AppRouter router(refresh);
        // Attached after construction, so the choice of the first page is not counted and the
        // first recorded signal belongs to the status change.
        QSignalSpy navigated(&router, &AppRouter::navigated);
        refresh->setValue(AuthStatus::Authenticated);
        QCOMPARE(router.stack(), QStringList{"/"});
        QCOMPARE(navigated.count(), 1);
        // The signal's first argument is the kind of navigation and its second the location. The
        // kind is compared as an int to get it out of the QVariant.
        QCOMPARE(navigated.at(0).at(0).toInt(), int(AppRouter::Replace));

        router.push(QStringLiteral("/profile"));
        QCOMPARE(router.stack(), (QStringList{"/", "/profile"}));
        // A location that the new status still allows stays, stack and all.
        navigated.clear();
        // The value equals the current one, so RouterRefresh emits nothing and the router has no
        // cause to touch the stack.
        refresh->setValue(AuthStatus::Authenticated);
        QCOMPARE(navigated.count(), 0);
        QCOMPARE(router.stack(), (QStringList{"/", "/profile"}));
        // The redirect runs on the top page: /profile is not allowed while unknown.
        refresh->setValue(AuthStatus::Unknown);
        // Both entries give way to one, in a single navigation: home beneath /profile is not left
        // for a later back().
        QCOMPARE(router.stack(), QStringList{"/splash"});
        QCOMPARE(navigated.count(), 1);
    }

    void signingOutFromAPushedPageReplacesTheStack() {
        auto refresh = refreshAt(AuthStatus::Authenticated);
        AppRouter router(refresh);
        router.push(QStringLiteral("/profile"));
        refresh->setValue(AuthStatus::Unauthenticated);
        // /login must be the only entry; were "/" still beneath it, back() would lead a signed-out
        // user to a signed-in page.
        QCOMPARE(router.stack(), QStringList{"/login"});
    }

    void goPushAndBack() {
        AppRouter router(refreshAt(AuthStatus::Unauthenticated));
        QSignalSpy navigated(&router, &AppRouter::navigated);
        router.push(QStringLiteral("/register"));
        QCOMPARE(router.stack(), (QStringList{"/login", "/register"}));
        QVERIFY(router.canGoBack());
        // The spy collects signals over the whole test, so last() picks the one from the latest
        // call.
        QCOMPARE(navigated.last().at(0).toInt(), int(AppRouter::Push));
        QCOMPARE(navigated.last().at(1).toString(), QStringLiteral("/register"));

        QVERIFY(router.back());
        QCOMPARE(router.stack(), QStringList{"/login"});
        QCOMPARE(navigated.last().at(0).toInt(), int(AppRouter::Pop));
        // A Pop reports the page that is now on top, not the one that was removed.
        QCOMPARE(navigated.last().at(1).toString(), QStringLiteral("/login"));
        QVERIFY(!router.canGoBack());
        QVERIFY(!router.back()); // nothing beneath the only page
        QCOMPARE(router.stack(), QStringList{"/login"});

        router.push(QStringLiteral("/forgot-password"));
        // The target already lies beneath the top page, yet go() reports Replace and not Pop: it
        // rebuilds the stack rather than stepping back to a matching entry.
        router.go(QStringLiteral("/login"));
        QCOMPARE(router.stack(), QStringList{"/login"});
        QCOMPARE(navigated.last().at(0).toInt(), int(AppRouter::Replace));
    }

    void atMostFiveRedirectsInARow() {
        // Declared before the routers because their redirect functions hold a reference to it and
        // must not outlive it.
        int calls = 0;
        // /r0 -> /r1 -> ... ; `limit` is where the chain stops redirecting.
        auto chain = [&calls](int limit) {
            // The limit is captured by value, as the outer lambda's parameter is gone once this
            // function is returned; the counter stays shared between both chains.
            return [&calls, limit](AuthStatus, const QString &path) -> std::optional<QString> {
                ++calls;
                const int n = path.mid(2).toInt();
                // The prefix test is what leaves /start alone: its text after two characters is
                // "tart", which toInt() turns into 0, and 0 is below either limit.
                if (!path.startsWith(QLatin1String("/r")) || n >= limit) return std::nullopt;
                return QStringLiteral("/r%1").arg(n + 1);
            };
        };
        // With limit 5 the path goes from /r0 to /r5 in five redirects, and /r5 itself is
        // accepted, so the longest permitted chain still arrives.
        AppRouter five(refreshAt(AuthStatus::Unknown), QStringLiteral("/start"), chain(5));
        five.go(QStringLiteral("/r0"));
        QCOMPARE(five.location(), QStringLiteral("/r5"));

        AppRouter six(refreshAt(AuthStatus::Unknown), QStringLiteral("/start"), chain(6));
        // The counter still holds the calls of the first router and whatever building this one
        // used; from zero it counts go() alone.
        calls = 0;
        six.go(QStringLiteral("/r0"));
        // The calls see /r0 to /r5, and the sixth would redirect to /r6. That is one too many, so
        // the whole navigation is dropped and the location from before go() remains.
        QCOMPARE(calls, 6); // gave up after the fifth redirect
        QCOMPARE(six.location(), QStringLiteral("/start"));
    }

    void verifyAddressIsEncodedAsAUriComponent_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("encoded");
        // The plus must become %2B, since a bare plus in a query can be read as a space.
        QTest::newRow("at sign and plus") << "anna+crm@example.com"
                                          << "anna%2Bcrm%40example.com";
        QTest::newRow("unreserved marks stay") << "a-b_c.d!e~f*g'h(i)j@x.hu"
                                               << "a-b_c.d!e~f*g'h(i)j%40x.hu";
        // One letter gives two escapes, because the encoding works on UTF-8 bytes: é is C3 A9.
        QTest::newRow("accented letters as UTF-8") << "éva@x.hu"
                                                   << "%C3%A9va%40x.hu";
        // A raw & would end the parameter and a raw # would start a fragment. The space becomes
        // %20, not a plus, and the percent sign itself is escaped so that decoding gives it back.
        QTest::newRow("reserved characters") << "a/b?c#d&e=f g%"
                                             << "a%2Fb%3Fc%23d%26e%3Df%20g%25";
    }
    void verifyAddressIsEncodedAsAUriComponent() {
        QFETCH(QString, address);
        QFETCH(QString, encoded);
        QCOMPARE(encodeUriComponent(address), encoded);
        // And the notice gets the address back unchanged.
        AppRouter router(refreshAt(AuthStatus::Unauthenticated));
        // The router is signed out because that is the status in which /verify-email is not
        // redirected; otherwise the query would be lost before it could be read.
        router.go(QStringLiteral("/verify-email?email=") + encoded);
        QCOMPARE(AppRouter::pageProperties(router.location()).value("email").toString(), address);
    }

    void verifyWithoutTheParameterGetsAnEmptyAddress() {
        const QVariantMap properties = AppRouter::pageProperties(QStringLiteral("/verify-email"));
        // Checked apart from the value, since value() on a missing key also yields an empty
        // string. /login without a query differs: its map has no entries at all.
        QVERIFY(properties.contains("email"));
        QCOMPARE(properties.value("email").toString(), QString());
        QVERIFY(AppRouter::pageProperties(QStringLiteral("/login")).isEmpty());
        // after a registration the sign-in page gets the address
        QCOMPARE(AppRouter::pageProperties(QStringLiteral("/login?email=a%2Bb%40c.hu")).value("email").toString(),
                 QStringLiteral("a+b@c.hu"));
    }

    void everyLocationOfTheTableHasAPage() {
        for (const char *path :
             {"/splash", "/login", "/register", "/forgot-password", "/verify-email", "/", "/profile"})
            QVERIFY2(AppRouter::pageUrl(QString::fromLatin1(path)).isValid(), path);
        // The page is chosen by path alone, so a query must not change the URL.
        QCOMPARE(AppRouter::pageUrl(QStringLiteral("/verify-email?email=x")),
                 AppRouter::pageUrl(QStringLiteral("/verify-email")));
        QVERIFY(AppRouter::pageUrl(QStringLiteral("/nowhere")).isEmpty());
    }

    // The states of a run, through the real controller over a scripted backend.
    void lifecycleWithoutAStoredSession() {
        AppFixture app;
        AppRouter &router = app.router();
        QCOMPARE(app.auth().status(), AuthStatus::Unknown);
        // Read before settle(), while the restore has not finished; afterwards the splash could no
        // longer be seen.
        QCOMPARE(router.location(), QStringLiteral("/splash"));
        QVERIFY(app.settle());
        QCOMPARE(app.auth().status(), AuthStatus::Unauthenticated);
        QCOMPARE(router.stack(), QStringList{"/login"});
        // With no stored token there is nothing to verify, so sign-out is decided without asking
        // the server.
        QCOMPARE(app.requestCount("/auth/me"), 0);

        app.acceptLogins();
        router.push(QStringLiteral("/register"));
        router.back();
        testing_support::await(app.auth().login(QStringLiteral("anna@example.com"), QStringLiteral("jelszo123")));
        QCOMPARE(app.auth().status(), AuthStatus::Authenticated);
        QCOMPARE(router.stack(), QStringList{"/"});

        router.push(QStringLiteral("/profile"));
        // A new user with the same status does not move anybody.
        QSignalSpy navigated(&router, &AppRouter::navigated);
        testing_support::await(app.auth().applyUser(
            User(QStringLiteral("u1"), QStringLiteral("Új Név"), QStringLiteral("anna@example.com"))));
        // The spy was attached after the push to /profile, so a count of 0 speaks only of
        // applyUser(), which changes the name but not the status.
        QCOMPARE(navigated.count(), 0);
        QCOMPARE(router.stack(), (QStringList{"/", "/profile"}));

        testing_support::await(app.auth().logout());
        QCOMPARE(router.stack(), QStringList{"/login"});
    }

    void lifecycleWithAStoredSessionWaitsForMe() {
        AppFixture app;
        app.storeSession();
        TestHttpServer::Answer slow = TestHttpServer::Answer::json(200, AppFixture::userJson());
        // The delay keeps a window open between the request's arrival and its answer, in which the
        // checks on the splash can run. Without it the status might already have changed.
        slow.delayMs = 400;
        app.server.on("GET", "/auth/me", slow);
        AppRouter &router = app.router();
        // Waiting for the request proves that the restore has got as far as the server, so Unknown
        // below means waiting and not merely not started.
        QVERIFY(waitUntil([&] { return app.requestCount("/auth/me") == 1; }));
        // The token is valid: the splash stays until /auth/me has answered.
        QCOMPARE(app.auth().status(), AuthStatus::Unknown);
        QCOMPARE(router.location(), QStringLiteral("/splash"));
        QVERIFY(app.settle());
        QCOMPARE(app.auth().status(), AuthStatus::Authenticated);
        QCOMPARE(router.stack(), QStringList{"/"});
    }

    void lifecycleWithAnUnrestorableSession() {
        AppFixture app;
        // The stored user has the number 1 for its two-factor flag, and the connection for
        // /auth/me is dropped without an answer. With no user from either side, the run must end
        // at /login and not hang on the splash.
        app.storeSession(R"({"id":"u1","email":"a@b.hu","two_factor_enabled":1})");
        app.server.on("GET", "/auth/me", TestHttpServer::Answer::dropped());
        AppRouter &router = app.router();
        QVERIFY(app.settle());
        QCOMPARE(app.auth().status(), AuthStatus::Unauthenticated);
        QCOMPARE(router.stack(), QStringList{"/login"});
    }
};

// Runs with a core application and no GUI: pages are checked as URLs and never loaded, so no
// display is needed.
QTEST_GUILESS_MAIN(AppRouterTest)
#include "tst_app_router.moc"
