// A token the backend refuses ends the session in the app as well: signed out
// once, back on the sign-in page, which says why once.

#include "app/app_fixture.h"
#include "wired.h"

#include "core/network/api_exception.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/login_form.h"
#include "features/profile/data/profile_repository.h"

#include <QSignalSpy>
#include <QtTest>

using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

Q_DECLARE_METATYPE(TestHttpServer::Answer)

namespace {

// Expected in two roles: as the message of a call answered 401 without a detail, and as the notice
// on the sign-in page. The notice keeps this wording even in the rows where the 401 carries a
// detail of its own.
const QString kSessionEnded = QStringLiteral("A munkamenet lejárt. Jelentkezz be újra.");

// One authenticated call of each kind the app makes, by name.
QCoro::Task<void> callOfKind(const QString &kind, ProviderContainer &c) {
    // The repository is a local of the coroutine, so it lives in the frame until the awaited call
    // has ended. The parameter kind is only a reference, and a caller may pass a temporary string;
    // that works because a QCoro task starts at once and every comparison runs before the first
    // co_await. Don't read kind after one. An unknown name throws std::logic_error, which
    // apiFailureOf lets through, so a mistyped row can't pass as a refused call.
    ProfileRepository profile(c.readShared(apiClientProvider));
    AuthRepository &auth = c.read(authRepositoryProvider);
    if (kind == "reload user")
        co_await auth.me();
    else if (kind == "rename")
        co_await profile.updateProfile(QStringLiteral("Kiss Anna"));
    else if (kind == "change password")
        co_await profile.changePassword("jelszo123", "ujjelszo123");
    else if (kind == "change e-mail")
        co_await profile.changeEmail("jelszo123", "uj@example.com");
    else if (kind == "two-factor setup")
        co_await profile.setupTwoFactor();
    else if (kind == "two-factor enable")
        co_await profile.enableTwoFactor("123456");
    else if (kind == "two-factor disable")
        co_await profile.disableTwoFactor("123456");
    else if (kind == "session list")
        co_await profile.sessions();
    else if (kind == "sign one session out")
        co_await profile.revokeSession("s-1");
    else if (kind == "sign the others out")
        co_await profile.revokeOtherSessions();
    else
        throw std::logic_error("unknown kind");
}

// The exception a call ended with; fails when it was not an ApiException.
std::optional<ApiException> apiFailureOf(QCoro::Task<void> task) {
    try {
        testing_support::await(std::move(task));
    } catch (const ApiException &e) {
        // Returned by value, since the caught object is gone once the handler has ended.
        return e;
    }
    // Reached only when the call succeeded. The empty result makes the caller's QVERIFY(failure)
    // stop the test.
    return std::nullopt;
}

// What a sign-in page says in its first moments.
QStringList snacksOfANewSignInPage(ProviderContainer &c) {
    // Each call builds a new form on the same container, so what a second call returns shows
    // whether the first page used up the notice.
    testing_support::Wired<LoginForm> form(&c);
    QSignalSpy snack(&form, &AuthForm::snack);
    // The spy is attached after construction, so it records only what the form emits from here on.
    // The 30 ms let the event loop deliver it; without the wait the list would be empty even when
    // a notice is due.
    QTest::qWait(30);
    QStringList texts;
    for (const auto &args : snack) texts << args.at(0).toString();
    return texts;
}

} // namespace

// Every test drives the whole app from AppFixture: the local server plays the backend, and the
// results are read from the auth controller, the router stack, the secure store and a freshly
// built sign-in form. Tests that begin mid-session go through signedInAtHome() first and only then
// swap in the answers they are about.
class RefusedSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    // Restores a stored session: signed in on home.
    bool signedInAtHome() {
        // The stored session and the /auth/me answer must both be in place before settle(),
        // because the start is what reads them.
        app->storeSession();
        app->server.on("GET", "/auth/me", Answer::json(200, AppFixture::userJson()));
        // Gives a bool instead of checking here, so that the caller's QVERIFY ends the test itself
        // when the precondition isn't met.
        return app->settle() && app->auth().status() == AuthStatus::Authenticated &&
               app->router().stack() == QStringList{"/"};
    }

private slots:
    // Qt Test runs init() and cleanup() around every data row, not just every test function. A
    // sign-out, a changed route or a pending notice in one row therefore can't reach the next.
    void init() { app = std::make_unique<AppFixture>(); }
    void cleanup() { app.reset(); }

    void midSessionAnswer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("signsOut");
        QTest::addColumn<QString>("message"); // of the call itself

        // The body has no detail, so the call's message has to be the app's own text,
        // kSessionEnded.
        const Answer refused = Answer::json(401, "{}");
        const struct {
            const char *kind, *method, *path;
        } calls[] = {
            {"reload user", "GET", "/auth/me"},
            {"rename", "PATCH", "/users/me"},
            {"change password", "POST", "/auth/change-password"},
            {"change e-mail", "POST", "/auth/change-email"},
            {"two-factor setup", "POST", "/auth/2fa/setup"},
            {"two-factor enable", "POST", "/auth/2fa/enable"},
            {"two-factor disable", "POST", "/auth/2fa/disable"},
            {"session list", "GET", "/auth/sessions"},
            {"sign one session out", "DELETE", "/auth/sessions/s-1"},
            {"sign the others out", "POST", "/auth/sessions/revoke-others"},
        };
        // One row per kind of call, named for example "401 to rename". The path is checked later
        // against the last request, so a new branch in callOfKind needs its method and path in the
        // list above.
        for (const auto &call : calls)
            QTest::addRow("401 to %s", call.kind)
                << call.kind << QByteArray(call.method) << QByteArray(call.path) << refused << true << kSessionEnded;
        // The call reports the detail sent by the backend, while the sign-in page is still
        // expected to say kSessionEnded. The two texts differ, so mixing them up would fail here.
        QTest::newRow("401 with the backend's own words")
            << "session list" << QByteArray("GET") << QByteArray("/auth/sessions")
            << Answer::json(401, R"({"detail":"A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra."})") << true
            << "A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra.";
        QTest::newRow("403 signs nobody out")
            << "rename" << QByteArray("PATCH") << QByteArray("/users/me")
            << Answer::json(403, R"({"detail":"Nincs jogosultságod."})") << false << "Nincs jogosultságod.";
        // Without a detail a 500 gives the general unknown-error text, not the session text that
        // an equally empty 401 gives.
        QTest::newRow("500 signs nobody out") << "session list" << QByteArray("GET") << QByteArray("/auth/sessions")
                                              << Answer::json(500, "{}") << false << "Ismeretlen hiba történt.";
        // A wrong code is an error of the input, not of the token, so the user stays signed in and
        // sees the detail.
        QTest::newRow("400 of a wrong code signs nobody out")
            << "two-factor disable" << QByteArray("POST") << QByteArray("/auth/2fa/disable")
            << Answer::json(400, R"({"detail":"Hibás kód."})") << false << "Hibás kód.";
    }
    void midSessionAnswer() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(Answer, answer);
        QFETCH(bool, signsOut);
        QFETCH(QString, message);
        QVERIFY(signedInAtHome());
        // Set only after the sign-in, which needs a 200 from /auth/me. In the "reload user" row
        // this is the same route, and the refusal has to take the place of the earlier answer.
        app->server.on(method, path, answer);
        // Created after the sign-in, so the change to Authenticated isn't counted and the expected
        // counts are 1 for a sign-out and 0 otherwise.
        QSignalSpy changes(&app->auth(), &AuthController::stateChanged);

        const auto failure = apiFailureOf(callOfKind(kind, *app->container));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        // Looks at the last request, so it shows both that the call went to the expected path and
        // that no request to another path had followed it by now.
        QCOMPARE(app->server.requests().constLast().path, path);

        if (signsOut) {
            QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
            QVERIFY(!app->auth().hasUser());
            QCOMPARE(changes.count(), 1);
            QCOMPARE(app->router().stack(), QStringList{"/login"});
            // The token and the cached user must both go; either one left behind would outlast the
            // session it belongs to.
            QVERIFY(!app->store->values.contains("access_token"));
            QVERIFY(!app->store->values.contains("auth_user"));
            // Said by the sign-in page, once.
            QCOMPARE(snacksOfANewSignInPage(*app->container), QStringList{kSessionEnded});
            // The first page took the notice, so a second one built on the same container has
            // nothing to say.
            QCOMPARE(snacksOfANewSignInPage(*app->container), QStringList{});
        } else {
            QCOMPARE(app->auth().status(), AuthStatus::Authenticated);
            QCOMPARE(changes.count(), 0);
            QCOMPARE(app->router().stack(), QStringList{"/"});
            // Compares the value and not just the presence of the key: an error other than 401
            // must leave the stored token as it was.
            QCOMPARE(app->store->values.value("access_token"), AppFixture::validToken());
            QVERIFY(!app->auth().takeSessionNotice());
        }
    }

    // Two calls refused at the same time (the profile page loads its user and
    // its sessions side by side): one sign-out, one message.
    void twoRefusalsAtOnceSignOutOnce() {
        QVERIFY(signedInAtHome());
        Answer slow = Answer::json(401, "{}");
        // The delay keeps the first request open while the second is sent. With immediate answers
        // the first refusal could be dealt with before the second call was under way, and the
        // overlap would go untested.
        slow.delayMs = 50;
        app->server.on("GET", "/auth/sessions", slow);
        app->server.on("GET", "/auth/me", slow);
        QSignalSpy changes(&app->auth(), &AuthController::stateChanged);
        int failed = 0;
        // The coroutine reaches failed through the lambda object, so run and failed must both
        // outlive the two tasks. The call itself is a by-value parameter and moves into the frame.
        auto run = [&failed](QCoro::Task<void> call) -> QCoro::Task<void> {
            try {
                co_await std::move(call);
            } catch (const ApiException &) {
                ++failed;
            }
        };
        // Both tasks start here without being awaited, which is what makes them overlap. The
        // variables hold them until the end of the test.
        auto first = run(callOfKind("session list", *app->container));
        auto second = run(callOfKind("reload user", *app->container));
        // Waits for both failures, since counting the changes after the first would miss a second
        // sign-out. A call that succeeds isn't counted, and the wait then fails.
        QVERIFY(waitUntil([&] { return failed == 2; }));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(app->router().stack(), QStringList{"/login"});
        QCOMPARE(snacksOfANewSignInPage(*app->container), QStringList{kSessionEnded});
    }

    // At start: only a refused token signs out; no answer, or a server fault,
    // keeps the cached user signed in.
    void atStart_data() {
        QTest::addColumn<Answer>("me");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("401") << Answer::json(401, "{}") << false << QStringList{kSessionEnded};
        // The detail "Lejárt." must not appear on the page: at start, too, the notice is the app's
        // own text.
        QTest::newRow("401 with a message")
            << Answer::json(401, R"({"detail":"Lejárt."})") << false << QStringList{kSessionEnded};
        QTest::newRow("no answer (offline)") << Answer::dropped() << true << QStringList{};
        QTest::newRow("403") << Answer::json(403, "{}") << true << QStringList{};
        QTest::newRow("500") << Answer::json(500, "{}") << true << QStringList{};
    }
    void atStart() {
        QFETCH(Answer, me);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, said);
        // No answer in the table contains a user, so this name can only come from the stored
        // session. Seeing it later proves that the cached user was kept.
        app->storeSession(AppFixture::userJson(QStringLiteral("Tárolt Anna")));
        app->server.on("GET", "/auth/me", me);
        // Created before settle(), unlike in the mid-session tests, so it counts the change made
        // by the start itself: one in every row, signed in or not.
        QSignalSpy changes(&app->auth(), &AuthController::stateChanged);
        QVERIFY(app->settle());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(app->auth().status(), signedIn ? AuthStatus::Authenticated : AuthStatus::Unauthenticated);
        // Never the cached user of a refused session.
        QCOMPARE(app->auth().fullName(), signedIn ? QStringLiteral("Tárolt Anna") : QString());
        QCOMPARE(app->router().stack(), QStringList{signedIn ? "/" : "/login"});
        QCOMPARE(app->store->values.contains("access_token"), signedIn);
        if (!signedIn)
            QCOMPARE(snacksOfANewSignInPage(*app->container), said);
        else
            QVERIFY(!app->auth().takeSessionNotice());
    }

    // Right after a sign-in: the new token refused by /auth/me fails the
    // sign-in with that answer's message, and nobody is signed in without a token.
    void refusedRightAfterSignIn() {
        // Nothing is stored, so the start ends signed out, which is the state the failed sign-in
        // must leave untouched.
        QVERIFY(app->settle());
        app->server.on("POST", "/auth/login",
                       Answer::json(200, R"({"access_token":")" + AppFixture::validToken().toLatin1() + R"("})"));
        // The login succeeds and hands out a token, and the user request that follows is refused.
        // This is the case where a token exists but no user does.
        app->server.on("GET", "/auth/me", Answer::json(401, "{}"));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        QSignalSpy snack(&form, &AuthForm::snack);
        QSignalSpy changes(&app->auth(), &AuthController::stateChanged);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // Gives a second message time to arrive after the form is idle, so that the count of one
        // below means something.
        QTest::qWait(30);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), kSessionEnded);
        // The app was signed out before and still is. A change here would mean it had passed
        // through a signed-in state on the way.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
        QCOMPARE(app->router().stack(), QStringList{"/login"});
        QVERIFY(!app->store->values.contains("access_token"));
        QVERIFY(!app->store->values.contains("auth_user"));
        // The failure was told by the form; no notice waits for the next page.
        QCOMPARE(snacksOfANewSignInPage(*app->container), QStringList{});
    }

    // Signing out oneself is no refused session: nothing to say.
    void ownSignOutSaysNothing() {
        QVERIFY(signedInAtHome());
        // Waits for the sign-out to finish, so a notice left by it would already be pending when
        // the page is built.
        testing_support::await(app->auth().logout());
        QCOMPARE(snacksOfANewSignInPage(*app->container), QStringList{});
    }
};

// Runs on a QCoreApplication: the form logic is tested without a window, but timers, network and
// coroutines still get their event loop.
QTEST_GUILESS_MAIN(RefusedSessionTest)
#include "tst_refused_session.moc"
