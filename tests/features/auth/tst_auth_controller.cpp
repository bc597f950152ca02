/*
 * Runs an AuthController from the Fixture's container against an in-memory store and a local HTTP
 * server with scripted answers, and checks what it publishes and what stays stored. The usual
 * order is to fill the store and script the server, read the controller, wait until its session
 * restore has left Unknown, attach a Recorder, act and compare. Reading the controller starts the
 * restore, so anything the restore should see has to be in place before that. Recorder turns each
 * stateChanged into a short text, which lets one list comparison cover the number, order and
 * content of the states.
 */
#include "auth_fixture.h"
#include "core/network/api_exception.h"
#include "features/auth/application/auth_controller.h"

using namespace auth_testing;
using testing_support::await;
using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

// Lets a scripted answer be a column of a data table: addColumn and QFETCH carry their values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(TestHttpServer::Answer)

namespace {

const QString kEmail = QStringLiteral("anna@example.hu");
// The address differs from the one meJson() gives by default, so a test can tell whether the
// published user came from the cache or from /auth/me.
const QString kCached = QStringLiteral(R"({"id":"1","full_name":"Régi Anna","email":"cached@example.hu"})");

// Every status the controller publishes, in order, with the user's e-mail.
struct Recorder {
    QStringList seen;
    QMetaObject::Connection connection;
    explicit Recorder(AuthController &controller) {
        // The lambda holds `this`, so the connection must not outlive the recorder; the destructor
        // cuts it because the controller usually lives on after the recorder is gone.
        connection = QObject::connect(&controller, &AuthController::stateChanged,
                                      [this, &controller] { seen << describe(controller.state()); });
    }
    ~Recorder() { QObject::disconnect(connection); }
    // A user left behind in a signed-out or unknown state shows up as "+user", so comparing with
    // the plain word also proves that the user is gone.
    static QString describe(const AuthState &state) {
        switch (state.status) {
        case AuthStatus::Unknown: return state.user ? "unknown+user" : "unknown";
        case AuthStatus::Unauthenticated: return state.user ? "unauthenticated+user" : "unauthenticated";
        case AuthStatus::Authenticated: return "authenticated:" + (state.user ? state.user->email() : "<no user>");
        }
        // Reached only by a value outside the three enumerators. The switch has no default label,
        // so a compiler's switch warning can point at a newly added status.
        return "?";
    }
};

// The container's controller once its session restore has published.
std::shared_ptr<AuthController> settled(Fixture &f) {
    // A Recorder attached to the returned controller misses the restore's own publication and sees
    // just what the test causes. Failure is thrown because QVERIFY leaves with a plain return,
    // which a function with a result cannot use.
    auto controller = f.container->readShared(authControllerProvider);
    if (!waitUntil([&] { return controller->status() != AuthStatus::Unknown; }))
        throw std::runtime_error("session was not restored");
    return controller;
}

// Gives one text column for both kinds of failure: an ApiException yields its message, anything
// else a fixed marker no backend message is expected to equal. The pointer must not be null, as
// rethrow_exception requires.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (...) {
        return "<not an ApiException>";
    }
}

} // namespace

// Each test builds its own Fixture, so store, server and controller start afresh and the tests do
// not depend on their order.
class AuthControllerTest : public QObject {
    Q_OBJECT

private slots:
    void creationPublishesUnknownThenRestores_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("cached");
        QTest::addColumn<Answer>("me");
        QTest::addColumn<QString>("final");
        QTest::addColumn<bool>("tokenLeft");
        // An hour ahead leaves the token valid for the whole run, so the rows using it differ only
        // in what is cached and in what /auth/me answers.
        const QString valid = tokenExpiringIn(std::chrono::hours(1));
        QTest::newRow("nothing stored") << ""
                                        << "" << Answer::json(200, meJson()) << "unauthenticated" << false;
        // The server would answer 200 with a user here, so ending signed out shows that the
        // token's own expiry decided, and the expired token is removed as well.
        QTest::newRow("expired token") << tokenExpiringIn(-std::chrono::minutes(1)) << kCached
                                       << Answer::json(200, meJson()) << "unauthenticated" << false;
        QTest::newRow("valid session") << valid << kCached << Answer::json(200, meJson())
                                       << "authenticated:anna@example.hu" << true;
        // A 500 says nothing about the token, so the cached user is signed in and the token stays.
        // With nothing cached, the next row, there is no user to publish, yet the token is still
        // kept.
        QTest::newRow("backend down, cached user")
            << valid << kCached << Answer::json(500, "{}") << "authenticated:cached@example.hu" << true;
        QTest::newRow("backend down, nothing cached")
            << valid << "" << Answer::json(500, "{}") << "unauthenticated" << true;
        // A refused token is no session, whatever was cached.
        QTest::newRow("401 at start, cached user")
            << valid << kCached << Answer::json(401, "{}") << "unauthenticated" << false;
        // Unlike 401, a 403 does not count as a refused token: the cached session goes on.
        QTest::newRow("403 at start, cached user")
            << valid << kCached << Answer::json(403, "{}") << "authenticated:cached@example.hu" << true;
        // Cannot be restored; the token stays until the next sign-in or sign-out.
        QTest::newRow("cached user of the wrong shape") << valid << R"({"email":"a@b.hu","two_factor_enabled":1})"
                                                        << Answer::json(200, meJson()) << "unauthenticated" << true;
    }
    void creationPublishesUnknownThenRestores() {
        QFETCH(QString, token);
        QFETCH(QString, cached);
        QFETCH(Answer, me);
        QFETCH(QString, final);
        QFETCH(bool, tokenLeft);
        Fixture f;
        // An empty column means the key is absent from the store, not present with an empty text.
        // This has to happen before the controller is read, since creating it starts the restore.
        if (!token.isEmpty()) f.store->values.insert("access_token", token);
        if (!cached.isEmpty()) f.store->values.insert("auth_user", cached);
        f.server.on("GET", "/auth/me", me);

        AuthController &controller = f.container->read(authControllerProvider);
        // Even with an in-memory keychain that answers at once.
        QCOMPARE(Recorder::describe(controller.state()), QStringLiteral("unknown"));
        QCOMPARE(controller.statusValue(), int(AuthStatus::Unknown));
        // Attached after the Unknown check and before the event loop runs again, so the restore's
        // publication cannot slip past it.
        Recorder recorder(controller);
        QVERIFY(waitUntil([&] { return !recorder.seen.isEmpty(); }));
        QTest::qWait(50); // nothing else follows
        // Comparing the whole list demands exactly one publication: a brief signed-out state
        // before the final one, or a second announcement of it, would fail here.
        QCOMPARE(recorder.seen, QStringList{final});
        QCOMPARE(f.store->values.contains("access_token"), tokenLeft);
        // A second read must give the same object; otherwise two parts of the app could hold
        // different sessions.
        QCOMPARE(&f.container->read(authControllerProvider), &controller);
    }

    // One entry for the whole sign-in means that nothing is published between the token's arrival
    // and the user's, so listeners do not see a signed-in state without a user.
    void loginPublishesTheReturnedUser() {
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        auto controller = settled(f);
        Recorder recorder(*controller);
        await(controller->login(kEmail, "Titok123!"));
        QCOMPARE(recorder.seen, QStringList{"authenticated:anna@example.hu"});
        QCOMPARE(controller->state().user->fullName(), QStringLiteral("Kiss Anna"));
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("tok"));
    }

    void loginAgainReplacesTheUser() {
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        // Queued answers are used up one per request. The restore in settled() finds no token and
        // does not ask /auth/me, so the first answer is left for the first login and the second
        // for the second.
        f.server.enqueue("GET", "/auth/me", Answer::json(200, meJson("first@example.hu")));
        f.server.enqueue("GET", "/auth/me", Answer::json(200, meJson("second@example.hu")));
        auto controller = settled(f);
        Recorder recorder(*controller);
        await(controller->login("first@example.hu", "Titok123!"));
        await(controller->login("second@example.hu", "Titok123!"));
        // The user is replaced directly, with no signed-out state in between.
        QCOMPARE(recorder.seen, (QStringList{"authenticated:first@example.hu", "authenticated:second@example.hu"}));
    }

    void failedLoginPassesTheErrorAndKeepsTheState_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << Answer::json(401, "{}") << "Hibás email vagy jelszó.";
        QTest::newRow("backend message") << Answer::json(403, R"({"detail":"Erősítsd meg az email címed."})")
                                         << "Erősítsd meg az email címed.";
        // The answer is a success, but without a token the sign-in cannot go on. The failure is a
        // JSON type error and not an ApiException, hence the marker from messageOf().
        QTest::newRow("no token in the answer") << Answer::json(200, "{}") << "<not an ApiException>";
    }
    void failedLoginPassesTheErrorAndKeepsTheState() {
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        Fixture f;
        f.server.on("POST", "/auth/login", answer);
        auto controller = settled(f);
        Recorder recorder(*controller);
        // failureOf() runs the task to its end and hands back the exception instead of letting it
        // escape into the test.
        const auto error = failureOf(controller->login(kEmail, "rossz-jelszo"));
        QVERIFY(error);
        QCOMPARE(messageOf(error), message);
        QVERIFY(recorder.seen.isEmpty());
        QCOMPARE(controller->status(), AuthStatus::Unauthenticated);
    }

    // A 401 from the sign-in route concerns the credentials just typed, not the stored token, so
    // the session already running survives. The expected address is the one from /auth/me, which
    // replaced the cached one during the restore.
    void failedLoginWhileSignedInKeepsTheUser() {
        Fixture f;
        f.store->values = {{"access_token", tokenExpiringIn(std::chrono::hours(1))}, {"auth_user", kCached}};
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        f.server.on("POST", "/auth/login", Answer::json(401, "{}"));
        auto controller = settled(f);
        QVERIFY(failureOf(controller->login("other@example.hu", "rossz-jelszo")));
        QCOMPARE(Recorder::describe(controller->state()), QStringLiteral("authenticated:anna@example.hu"));
    }

    void registrationDoesNotSignIn() {
        Fixture f;
        // Two answers for two calls: the first registration succeeds, the second is turned down
        // with the backend's own message. Neither may publish a state or write to the store.
        f.server.enqueue("POST", "/auth/register", Answer::json(201, R"({"full_name":"Kiss Anna","email":"a@b.hu"})"));
        f.server.enqueue("POST", "/auth/register", Answer::json(409, R"({"detail":"Ez az email cím már foglalt."})"));
        auto controller = settled(f);
        Recorder recorder(*controller);
        await(controller->registerAccount(kEmail, "Kiss Anna", "Titok123!"));
        QCOMPARE(controller->status(), AuthStatus::Unauthenticated);
        const auto error = failureOf(controller->registerAccount(kEmail, "Kiss Anna", "Titok123!"));
        QCOMPARE(messageOf(error), QStringLiteral("Ez az email cím már foglalt."));
        QVERIFY(recorder.seen.isEmpty());
        QVERIFY(f.writes().isEmpty());
    }

    void logoutSignsOutLocally_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("while signed in") << true;
        QTest::newRow("while already signed out") << false;
    }
    void logoutSignsOutLocally() {
        QFETCH(bool, signedIn);
        Fixture f;
        if (signedIn)
            f.store->values = {{"access_token", tokenExpiringIn(std::chrono::hours(1))}, {"auth_user", kCached}};
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        auto controller = settled(f);
        // Makes sure the row really starts from the state it is named after, since the store
        // contents alone do not prove what the restore made of them.
        QCOMPARE(controller->status(), signedIn ? AuthStatus::Authenticated : AuthStatus::Unauthenticated);
        // Stored afterwards, so only logout's own clear can remove them.
        f.store->values.insert("access_token", "t");
        f.store->values.insert("avatar_image", "AAAA");
        f.store->values.insert("theme_mode", "dark");
        // Drops the restore's own /auth/me call, so that the later check on requests speaks of the
        // sign-out alone.
        f.server.clearRequests();

        Recorder recorder(*controller);
        await(controller->logout());
        // The state is published even when the controller was signed out already; theme_mode is a
        // setting and not part of the session, so it stays.
        QCOMPARE(recorder.seen, QStringList{"unauthenticated"});
        QCOMPARE(f.store->values.keys(), QStringList{"theme_mode"});
        // Looked at straight after logout() returns: the sign-out has completed without waiting
        // for the backend.
        QVERIFY(f.server.requests().isEmpty());
    }

    void applyUserWhileSignedInPublishesAndCaches() {
        Fixture f;
        f.store->values = {{"access_token", tokenExpiringIn(std::chrono::hours(1))}, {"auth_user", kCached}};
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        auto controller = settled(f);
        Recorder recorder(*controller);
        const User updated = controller->state().user->copyWith(true);
        // QCoro tasks start running when called, so the new state is published before the first
        // suspension and the recorder can be checked on the next line. The write to the store
        // finishes later, which is why it is waited for below.
        controller->applyUser(updated); // not awaited, as the profile controller may call it
        QCOMPARE(recorder.seen, QStringList{"authenticated:anna@example.hu"});
        // The address did not change, so the recorded text is the same for the old and the new
        // user; the two-factor flag is what proves the new one was taken.
        QVERIFY(controller->state().user->twoFactorEnabled());
        QVERIFY(controller->twoFactorEnabled());
        const QString expected = QString::fromStdString(updated.toJson().dump());
        QVERIFY(waitUntil([&] { return f.store->values.value("auth_user") == expected; }));
    }

    void applyUserWhileNotSignedInDoesNothing() {
        Fixture f;
        auto controller = settled(f);
        Recorder recorder(*controller);
        await(controller->applyUser(User("1", "Kiss Anna", kEmail)));
        // Leaves time for a stray publication or write that might still follow the finished task.
        QTest::qWait(20);
        QVERIFY(recorder.seen.isEmpty());
        QCOMPARE(controller->status(), AuthStatus::Unauthenticated);
        QVERIFY(!f.writes().contains("write:auth_user"));
    }

    void applyUserWhileUnknownDoesNothing() {
        Fixture f;
        f.store->values = {{"access_token", tokenExpiringIn(std::chrono::hours(1))}};
        // The 200 ms delay holds the restore in flight while applyUser() is called. The lambda
        // runs on the spot, just to set the delay on the answer.
        f.server.on("GET", "/auth/me", [] {
            Answer a = Answer::json(200, meJson());
            a.delayMs = 200;
            return a;
        }());
        AuthController &controller = f.container->read(authControllerProvider);
        await(controller.applyUser(User("1", "Kiss Anna", "other@example.hu")));
        QCOMPARE(controller.status(), AuthStatus::Unknown);
        QVERIFY(waitUntil([&] { return controller.status() != AuthStatus::Unknown; }));
        QCOMPARE(Recorder::describe(controller.state()), QStringLiteral("authenticated:anna@example.hu"));
    }

    void statusSequenceOfASession() {
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        f.server.on("POST", "/auth/register", Answer::json(201, "{}"));
        AuthController &controller = f.container->read(authControllerProvider);
        QStringList statuses{Recorder::describe(controller.state())};
        QObject::connect(&controller, &AuthController::stateChanged, &controller,
                         [&] { statuses << Recorder::describe(controller.state()); });
        QVERIFY(waitUntil([&] { return controller.status() != AuthStatus::Unknown; }));
        await(controller.registerAccount(kEmail, "Kiss Anna", "Titok123!"));
        await(controller.login(kEmail, "Titok123!"));
        await(controller.applyUser(User("7", "Kiss Anna Mária", kEmail)));
        await(controller.logout());
        // Registering adds no entry, while applyUser() adds a second "authenticated" one although
        // status and address are unchanged. Listeners must therefore expect repeated announcements
        // of the same status.
        QCOMPARE(statuses, (QStringList{"unknown", "unauthenticated", "authenticated:anna@example.hu",
                                        "authenticated:anna@example.hu", "unauthenticated"}));
    }

    void propertiesFollowTheState() {
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on(
            "GET", "/auth/me",
            Answer::json(200,
                         R"({"id":7,"full_name":"","email":"kata@example.hu","avatar_url":"cdn.example.hu/k.png"})"));
        auto controller = settled(f);
        QVERIFY(!controller->hasUser());
        QCOMPARE(controller->initials(), QStringLiteral("?"));
        QCOMPARE(controller->displayName(), QString());
        QCOMPARE(controller->avatarUrl(), QString());
        // property() looks the value up by name through the meta-object, as QML does, so a renamed
        // or missing Q_PROPERTY fails here although the C++ getter still compiles.
        QCOMPARE(controller->property("status").toInt(), int(AuthStatus::Unauthenticated));

        await(controller->login("kata@example.hu", "Titok123!"));
        QVERIFY(controller->property("hasUser").toBool());
        QCOMPARE(controller->property("status").toInt(), int(AuthStatus::Authenticated));
        QCOMPARE(controller->property("displayName").toString(), QStringLiteral("kata@example.hu"));
        QCOMPARE(controller->property("initials").toString(), QStringLiteral("KA"));
        QCOMPARE(controller->property("avatarUrl").toString(), QStringLiteral("cdn.example.hu/k.png"));
        QCOMPARE(controller->property("email").toString(), QStringLiteral("kata@example.hu"));
        // The names QML sees for the status values.
        QCOMPARE(QMetaEnum::fromType<AuthStatus>().valueToKey(controller->property("status").toInt()), "Authenticated");
    }

    void controllerGoneBeforeTheAnswer() {
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        Answer slow = Answer::json(200, meJson());
        slow.delayMs = 150;
        f.server.on("GET", "/auth/me", slow);
        auto repository = f.container->readShared(authRepositoryProvider);

        // A login outlives its controller: the outcome is dropped, nothing crashes.
        auto controller = std::make_shared<AuthController>(repository);
        QVERIFY(waitUntil([&] { return controller->status() != AuthStatus::Unknown; }));
        // The task is already running when the controller goes; the 150 ms answer to /auth/me
        // makes sure the login is still unfinished at that point.
        QCoro::Task<void> login = controller->login(kEmail, "Titok123!");
        controller.reset();
        await(std::move(login));
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("tok"));

        // So does the session restore started at creation.
        f.store->values.insert("access_token", tokenExpiringIn(std::chrono::hours(1)));
        f.server.clearRequests();
        auto restoring = std::make_unique<AuthController>(repository);
        // Waiting for the request proves the restore is under way before its controller is
        // destroyed. The 300 ms afterwards outlast the 150 ms answer, so it arrives with the
        // controller gone.
        QVERIFY(waitUntil([&] { return !f.server.requests().isEmpty(); }));
        restoring.reset();
        QTest::qWait(300);
    }
};

// A QCoreApplication is enough: the tests need an event loop for sockets and timers but no window.
// The .moc include has to follow because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(AuthControllerTest)
#include "tst_auth_controller.moc"
