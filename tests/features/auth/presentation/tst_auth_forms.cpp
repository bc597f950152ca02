/*
 * Runs the sign-in, registration, address notice and password reset forms without their QML pages,
 * against a scripted HTTP server. Before each test and each data row a new AppFixture is built, so
 * recorded requests, the route stack and the stored token do not carry over. A typical test
 * scripts an answer with server.on, wires a form to the fixture's container, fills it, submits it
 * and waits for busy to fall. It then reads the form's signals, the request body the server
 * recorded, the auth status and the router's stack. The forms live inside the test functions and
 * are gone before cleanup drops the container they are wired to.
 */
#include "app/app_fixture.h"
#include "wired.h"

#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/forgot_password_form.h"
#include "features/auth/presentation/login_form.h"
#include "features/auth/presentation/register_form.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <QCoro/QCoroTimer>

#include <stdexcept>

using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

namespace {

// Fails every registration and reset request with an error that is not an
// ApiException, after a turn of the event loop.
class ThrowingRepository : public AuthRepository {
public:
    using AuthRepository::AuthRepository;
    // The exception is kept in the task and rethrown where the caller awaits it, so the form meets
    // it as a failed request and not as a throw out of submit().
    QCoro::Task<User> registerAccount(QString, QString, QString) override {
        // The wait comes first so that submit() returns with the request still open;
        // registerFailures checks busy() at that very moment.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // This text must not reach the person: the tests expect the general "Ismeretlen hiba
        // történt." in its place.
        throw std::runtime_error("answer of the wrong shape");
    }
    QCoro::Task<void> forgotPassword(QString) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        throw std::runtime_error("answer of the wrong shape");
    }
};

// Storage, client and device are there to satisfy the constructor; the two overrides touch none of
// them. The storage is separate from the fixture's, so app->store says nothing about this
// repository.
std::shared_ptr<AuthRepository> throwingRepository() {
    auto storage = std::make_shared<TokenStorage>(std::make_shared<MemorySecureStore>());
    const DeviceRecord device{{"platform", "linux"}};
    return std::make_shared<ThrowingRepository>(
        createApiClient(storage, device, defaultApiClientOptions(AppSettings())), storage, device,
        QStringLiteral("127.0.0.1"));
}

// Works on its own copy of the answer. The delay keeps a form busy long enough for a test to
// submit again, navigate, or close or delete the form before the reply.
Answer delayed(Answer answer, int ms) {
    answer.delayMs = ms;
    return answer;
}

// Has to stay equal to the message inside wrongPasswordBody, because the tests compare the snack
// with this constant.
const QString wrongPassword = QStringLiteral("Hibás email vagy jelszó.");
// Sent with status 401, the same as a wrong password; only the two_factor_required member tells
// the two apart. Its detail text is not shown as a snack at the first step.
const QByteArray twoFactorBody =
    R"({"detail":"Add meg a hitelesítő alkalmazásban látható 6 jegyű kódot vagy egy tartalék kódot.",)"
    R"("two_factor_required":true})";
// Carries the flag as well. At the code step it must count as a refusal to show, not as another
// request for a code.
const QByteArray wrongCodeBody = R"({"detail":"Érvénytelen hitelesítő kód.","two_factor_required":true})";
const QByteArray tooManyBody = R"({"detail":"Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később."})";

// ordered_json iterates in the order of the text it was parsed from, so the list shows the members
// as they were sent. The tests rely on this to prove that the code comes last.
QStringList memberNames(const nlohmann::ordered_json &object) {
    QStringList names;
    for (const auto &item : object.items()) names << QString::fromStdString(item.key());
    return names;
}
// The text is under "message" here and under "detail" in the bodies above; the tests expect the
// form to show either one.
const QByteArray wrongPasswordBody = R"({"message":"Hibás email vagy jelszó."})";

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the slots ending in _data,
// which supply the rows for the slot of the same name. A helper such as toCodeStep must stay above
// "private slots", or it would no longer be a plain helper.
class AuthFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    // Submits an address and password that the backend accepts but for which it
    // wants a second factor.
    bool toCodeStep(LoginForm &form) {
        // This answer stays in force until a test scripts another one, so a test that goes on to
        // send a code has to call server.on or acceptLogins afterwards. The request made here is
        // also recorded: a test that then sends one code counts two logins, not one.
        app->server.on("POST", "/auth/login", Answer::json(401, twoFactorBody));
        // The blanks around the address and after the password are deliberate input for later
        // checks: the request must carry the address trimmed and the password as typed, and back()
        // must leave both fields unchanged.
        form.setEmail(QStringLiteral(" anna@example.com "));
        form.setPassword(QStringLiteral("jelszo123 "));
        form.submit();
        // Hands the result back for the caller to QVERIFY, since that macro leaves only the
        // function it stands in. On a timeout the && stops before the form's step is read.
        return waitUntil([&] { return !form.busy(); }) && form.codeStep() && form.code().isEmpty();
    }

private slots:
    // A failed check in here makes Qt Test skip the test function, so no test runs from an unknown
    // starting state.
    void init() {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->settle());
        // The starting point of the stack comparisons below: signed out, with the sign-in page as
        // the only entry.
        QCOMPARE(app->router().stack(), QStringList{"/login"});
    }
    // Runs after failed tests too, so the old fixture is gone before the next init builds its own.
    void cleanup() { app.reset(); }

    // --- sign-in -------------------------------------------------------------

    void loginValidatesOnSubmitOnly_data() {
        // An empty string in an error column means that the field must show no error.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        // An empty field has a message of its own, different from the one for a malformed address
        // or a short password.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Add meg az email címed."
                                    << "Add meg a jelszót.";
        QTest::newRow("bad address") << "anna@x"
                                     << "jelszo123"
                                     << "Érvénytelen email cím."
                                     << "";
        // Seven characters is one short of the eight the message asks for.
        QTest::newRow("seven characters") << "anna@example.com"
                                          << "1234567"
                                          << ""
                                          << "Legalább 8 karakter szükséges.";
        // Seven blanks give the length message and not "Add meg a jelszót.", so the password is
        // not trimmed before the check. The address with blanks around it passes, so that one is.
        QTest::newRow("blanks only password") << " anna@example.com "
                                              << "       "
                                              << ""
                                              << "Legalább 8 karakter szükséges.";
    }
    void loginValidatesOnSubmitOnly() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(email);
        form.setPassword(password);
        QCOMPARE(form.emailError(), QString()); // nothing while typing
        QSignalSpy started(&form, &AuthForm::started);
        form.submit();
        // No waiting is needed: validation finishes inside submit().
        QCOMPARE(form.emailError(), emailError);
        QCOMPARE(form.passwordError(), passwordError);
        // A refused form must not announce a start, nor become busy, because no request follows.
        QCOMPARE(started.count(), 0);
        QVERIFY(!form.busy());
        // Gives a request sent by mistake time to reach the server; without the pause the count
        // below could be zero simply because it was read too early.
        QTest::qWait(50);
        QCOMPARE(app->server.requests().size(), 0);
    }

    void loginTrimsTheAddressNotThePassword() {
        app->acceptLogins();
        testing_support::Wired<LoginForm> form(app->container.get());
        // Blanks in front and a blank and a tab behind, so trimming has to cover more than the
        // space character.
        form.setEmail(QStringLiteral("  anna@example.com \t"));
        form.setPassword(QStringLiteral(" jelszo123 "));
        QSignalSpy started(&form, &AuthForm::started);
        form.submit();
        // started is emitted before submit() returns, and busy is already true by then.
        QCOMPARE(started.count(), 1);
        QVERIFY(form.busy());
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        const auto body = app->lastBody("/auth/login");
        QCOMPARE(body["email"], "anna@example.com");
        QCOMPARE(body["password"], " jelszo123 ");
        // Success navigates nowhere by itself: the status change re-routes.
        QCOMPARE(app->auth().status(), AuthStatus::Authenticated);
        // Read without another wait: by the time busy falls, the status has changed and the router
        // has followed it.
        QCOMPARE(app->router().stack(), QStringList{"/"});
    }

    void loginFailureShowsOneSnackPerAttempt() {
        app->server.on("POST", "/auth/login", Answer::json(401, wrongPasswordBody));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("rosszjelszo"));
        QSignalSpy snack(&form, &AuthForm::snack);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(snack.count(), 1);
        // The first index picks the emission, the second its argument: the message of the first
        // snack.
        QCOMPARE(snack.at(0).at(0).toString(), wrongPassword);
        QCOMPARE(form.email(), QStringLiteral("anna@example.com")); // the fields keep their text
        // The same failure with the same text must be announced again. A form that signalled only
        // a changed message would stop at one snack here.
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(snack.count(), 2);
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
    }

    void loginAnswerWithoutTokenShowsTheFallbackMessage() {
        // A successful status without an access_token counts as a failed sign-in. There is no
        // backend message to show, so the general one appears and nothing is stored.
        app->server.on("POST", "/auth/login", Answer::json(200, R"({"token_type":"bearer"})"));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        QSignalSpy snack(&form, &AuthForm::snack);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Ismeretlen hiba történt."));
        QVERIFY(!app->store->values.contains("access_token"));
    }

    void loginIgnoresASecondSubmitWhileBusy() {
        // The 300 ms keep the first request open while the other two submits are tried.
        app->server.on("POST", "/auth/login", delayed(Answer::json(401, wrongPasswordBody), 300));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        QSignalSpy started(&form, &AuthForm::started);
        form.submit();
        // Tried twice on purpose: here before the request is known to have arrived, and below once
        // the server has recorded it.
        form.submit();
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/login") == 1; }));
        form.submit();
        QCOMPARE(started.count(), 1);
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // Time for an extra request to show up before the final count.
        QTest::qWait(50);
        QCOMPARE(app->requestCount("/auth/login"), 1);
    }

    void loginPageClosedBeforeTheReply() {
        app->server.on("POST", "/auth/login", delayed(Answer::json(401, wrongPasswordBody), 200));
        // Created with new because the form has to be destroyed in the middle of the test, while
        // its request is open.
        auto *form = new testing_support::Wired<LoginForm>(app->container.get());
        form->setEmail(QStringLiteral("anna@example.com"));
        form->setPassword(QStringLiteral("jelszo123"));
        int snacks = 0;
        connect(form, &AuthForm::snack, this, [&snacks] { ++snacks; });
        form->submit();
        // Deleting only after the server has the request makes sure that a reply is really on its
        // way to a form that no longer exists.
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/login") == 1; }));
        delete form;
        // Twice the 200 ms delay of the answer, so the reply has had time to arrive when the
        // counter is read.
        QTest::qWait(400); // the reply arrives for a page that is gone
        QCOMPARE(snacks, 0);
        QCOMPARE(app->router().stack(), QStringList{"/login"});
    }

    void loginLinksPushAbove() {
        testing_support::Wired<LoginForm> form(app->container.get());
        form.openRegister();
        QCOMPARE(app->router().stack(), (QStringList{"/login", "/register"}));
        // Returns to the sign-in page first, so that the second link is also tested from a stack
        // holding only /login.
        app->router().back();
        form.openForgotPassword();
        QCOMPARE(app->router().stack(), (QStringList{"/login", "/forgot-password"}));
    }

    // --- the code step of two-factor authentication ---------------------------

    // Only the flag of a refused sign-in leads to the code step; every other
    // refusal is a failure shown as before.
    void codeStepFollowsTheFlag_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("codeStep");
        QTest::addColumn<QString>("snack"); // empty: none
        // The one row that changes the step. It shows no snack, because being asked for a code is
        // not an error.
        QTest::newRow("two factor required") << 401 << twoFactorBody << true << "";
        QTest::newRow("wrong password") << 401 << wrongPasswordBody << false << wrongPassword;
        // The member is present but false, so a form that tested only for its presence would
        // wrongly go to the code step.
        QTest::newRow("flag false") << 401 << QByteArray(R"({"detail":"Nem.","two_factor_required":false})") << false
                                    << "Nem.";
        QTest::newRow("too many attempts")
            << 429 << tooManyBody << false << "Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később.";
    }
    void codeStepFollowsTheFlag() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, codeStep);
        QFETCH(QString, snack);
        app->server.on("POST", "/auth/login", Answer::json(status, body));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        QSignalSpy snacks(&form, &AuthForm::snack);
        QSignalSpy steps(&form, &LoginForm::stepChanged);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(form.codeStep(), codeStep);
        // The signal has to match the state: one emission when the step changes, none when it
        // stays.
        QCOMPARE(steps.count(), codeStep ? 1 : 0);
        // The code step opens with the field for the app's code; the recovery code has to be
        // chosen.
        QVERIFY(!form.recoveryMode());
        QCOMPARE(snacks.count(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty()) QCOMPARE(snacks.at(0).at(0).toString(), snack);
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
        // Neither outcome may leave a token behind, since a refused first step is not a sign-in.
        QVERIFY(!app->store->values.contains("access_token"));
    }

    // The second submit is the first one's body plus the trimmed code, last.
    void codeStepSignsInWithTheCodeLast_data() {
        QTest::addColumn<bool>("recovery");
        QTest::addColumn<QString>("typed");
        // The JSON member expected to carry the code, followed by the value expected in it after
        // trimming.
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("sent");
        QTest::newRow("app code") << false << "123456"
                                  << "otp_code"
                                  << "123456";
        QTest::newRow("app code with blanks around") << false << " 654321 "
                                                     << "otp_code"
                                                     << "654321";
        // Before sending, the form checks the trimmed length and not the characters, so six
        // letters go out and the backend decides.
        QTest::newRow("six characters that are not digits") << false << "abcdef"
                                                            << "otp_code"
                                                            << "abcdef";
        QTest::newRow("recovery code") << true << "  ab12-cd34\t"
                                       << "recovery_code"
                                       << "ab12-cd34";
        // A recovery code has no minimum length in the form; one character is enough to send it.
        QTest::newRow("short recovery code") << true << "x"
                                             << "recovery_code"
                                             << "x";
    }
    void codeStepSignsInWithTheCodeLast() {
        QFETCH(bool, recovery);
        QFETCH(QString, typed);
        QFETCH(QString, member);
        QFETCH(QString, sent);
        testing_support::Wired<LoginForm> form(app->container.get());
        QVERIFY(toCodeStep(form));
        // Must follow toCodeStep, which leaves the server answering 401; in the other order the
        // code would be refused.
        app->acceptLogins();
        if (recovery) {
            // The mode decides which member is sent, so it is switched before the matching field
            // is filled.
            form.toggleRecoveryCode();
            QVERIFY(form.recoveryMode());
            form.setRecoveryCode(typed);
        } else {
            form.setCode(typed);
        }
        QSignalSpy started(&form, &AuthForm::started);
        form.submit();
        QCOMPARE(started.count(), 1);
        QVERIFY(form.busy());
        QVERIFY(waitUntil([&] { return app->auth().status() == AuthStatus::Authenticated; }));
        const auto body = app->lastBody("/auth/login");
        // Compares the whole list, which checks the order and also that the member of the other
        // kind of code is absent. For the "app code" row that means otp_code as the fifth name and
        // no recovery_code.
        QCOMPARE(memberNames(body), (QStringList{"email", "password", "device_data", "ip_address", member}));
        // Address and password come from the first step without being typed again, one trimmed and
        // the other with its trailing blank.
        QCOMPARE(QString::fromStdString(body["email"]), QStringLiteral("anna@example.com"));
        QCOMPARE(QString::fromStdString(body["password"]), QStringLiteral("jelszo123 "));
        QCOMPARE(QString::fromStdString(body[member.toStdString()]), sent);
        // From here on exactly like a sign-in without a second factor.
        QCOMPARE(app->requestCount("/auth/login"), 2);
        // The user is fetched once after the token arrives, and not after the refused first step.
        QCOMPARE(app->requestCount("/auth/me"), 1);
        QVERIFY(app->store->values.contains("access_token"));
        QCOMPARE(app->router().stack(), QStringList{"/"});
    }

    void codeStepRefusesWhatCannotBeACode_data() {
        QTest::addColumn<bool>("recovery");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString sixDigits = QStringLiteral("Add meg a 6 jegyű kódot.");
        const QString recoveryCode = QStringLiteral("Add meg a tartalék kódot.");
        QTest::newRow("empty code") << false << "" << sixDigits;
        QTest::newRow("five digits") << false << "12345" << sixDigits;
        // Six characters as typed but five after trimming, so the length must be measured on the
        // trimmed text.
        QTest::newRow("a blank and five digits") << false << " 12345" << sixDigits;
        QTest::newRow("empty recovery code") << true << "" << recoveryCode;
        // Blanks and a tab trim to nothing and are treated like an empty field.
        QTest::newRow("recovery code of blanks") << true << "  \t " << recoveryCode;
    }
    void codeStepRefusesWhatCannotBeACode() {
        QFETCH(bool, recovery);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        testing_support::Wired<LoginForm> form(app->container.get());
        QVERIFY(toCodeStep(form));
        if (recovery) {
            form.toggleRecoveryCode();
            form.setRecoveryCode(typed);
        } else {
            form.setCode(typed);
        }
        QSignalSpy started(&form, &AuthForm::started);
        form.submit();
        // The message is set inside submit(), so it can be read at once.
        QCOMPARE(form.codeError(), message);
        QCOMPARE(started.count(), 0);
        QVERIFY(!form.busy());
        // Without this pause a code request sent by mistake might not be counted yet in the next
        // check.
        QTest::qWait(50);
        QCOMPARE(app->requestCount("/auth/login"), 1); // only the first step went out
        // Swapping the field drops the message; a valid code clears it on submit.
        form.toggleRecoveryCode();
        QCOMPARE(form.codeError(), QString());
    }

    // A wrong code and too many attempts: the backend's message, and the step
    // stays with what was typed.
    void codeStepShowsTheBackendsRefusal_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong code") << 401 << wrongCodeBody << "Érvénytelen hitelesítő kód.";
        QTest::newRow("too many attempts")
            << 429 << tooManyBody << "Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később.";
    }
    void codeStepShowsTheBackendsRefusal() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        testing_support::Wired<LoginForm> form(app->container.get());
        QVERIFY(toCodeStep(form));
        // Replaces the answer that led to the code step with the refusal under test.
        app->server.on("POST", "/auth/login", Answer::json(status, body));
        // Six characters, so the form's own check passes and the backend is the one to refuse.
        form.setCode(QStringLiteral("000000"));
        QSignalSpy snacks(&form, &AuthForm::snack);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // In the "wrong code" row the body has two_factor_required set, the flag that was silent
        // at the first step. Here it must produce a snack.
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), message);
        QVERIFY(form.codeStep());
        QCOMPARE(form.code(), QStringLiteral("000000"));
        // The backend's refusal goes to the snack only; the text under the field is kept for the
        // form's own check.
        QCOMPARE(form.codeError(), QString());
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
        QCOMPARE(app->router().stack(), QStringList{"/login"});
    }

    void backKeepsTheAddressAndPassword() {
        testing_support::Wired<LoginForm> form(app->container.get());
        QVERIFY(toCodeStep(form));
        // Three characters fail the form's check, so this submit leaves an error without sending a
        // request.
        form.setCode(QStringLiteral("123"));
        form.submit(); // leaves a message under the field
        // Proves that there was a message to clear; otherwise the later check for an empty
        // codeError would show nothing.
        QVERIFY(!form.codeError().isEmpty());
        form.toggleRecoveryCode();
        form.setRecoveryCode(QStringLiteral("ab12-cd34"));
        form.back();
        QVERIFY(!form.codeStep());
        QVERIFY(!form.recoveryMode());
        // The field still has its blanks: trimming applies to what is sent, not to what the person
        // typed.
        QCOMPARE(form.email(), QStringLiteral(" anna@example.com "));
        QCOMPARE(form.password(), QStringLiteral("jelszo123 "));
        QCOMPARE(form.codeError(), QString());
        // Both code fields are emptied, so an old code cannot go out with the next sign-in.
        QCOMPARE(form.code(), QString());
        QCOMPARE(form.recoveryCode(), QString());
        // The next submit is a plain sign-in again, and asks for the code again.
        app->server.on("POST", "/auth/login", Answer::json(401, twoFactorBody));
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // No fifth member: after back() the form sends a plain sign-in, although codes had been
        // typed earlier.
        QCOMPARE(memberNames(app->lastBody("/auth/login")),
                 (QStringList{"email", "password", "device_data", "ip_address"}));
        QVERIFY(form.codeStep());
        QVERIFY(!form.recoveryMode()); // the app's code comes first again
    }

    void codeStepIgnoresSwapAndBackWhileBusy() {
        testing_support::Wired<LoginForm> form(app->container.get());
        QVERIFY(toCodeStep(form));
        // The delayed refusal keeps the form busy while the calls below try to change it.
        app->server.on("POST", "/auth/login", delayed(Answer::json(401, wrongCodeBody), 200));
        form.setCode(QStringLiteral("123456"));
        form.submit();
        QVERIFY(form.busy());
        // The open request belongs to the step and mode it was sent from, so swapping the field,
        // going back and submitting again must all have no effect until it ends.
        form.toggleRecoveryCode();
        form.back();
        form.submit();
        QVERIFY(form.codeStep());
        QVERIFY(!form.recoveryMode());
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // Two requests: the first step made by toCodeStep and a single code attempt.
        QCOMPARE(app->requestCount("/auth/login"), 2);
    }

    // A sign-in that fails while the person is on the reset or registration
    // page is told when they come back, not into the hidden page.
    void failureWhileAwayIsShownOnReturn_data() {
        // The route on top of the sign-in page when the failure arrives.
        QTest::addColumn<QString>("away");
        QTest::newRow("registration") << "/register";
        QTest::newRow("password reset") << "/forgot-password";
    }
    void failureWhileAwayIsShownOnReturn() {
        QFETCH(QString, away);
        // The 150 ms leave time to open the other page before the refusal comes in.
        app->server.on("POST", "/auth/login", delayed(Answer::json(401, wrongPasswordBody), 150));
        testing_support::Wired<LoginForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("rosszjelszo"));
        QSignalSpy snacks(&form, &AuthForm::snack);
        form.submit();
        away == "/register" ? form.openRegister() : form.openForgotPassword();
        // Makes sure the other page is on top before the reply is awaited; otherwise the snack
        // would rightly appear at once.
        QCOMPARE(app->router().location(), away);
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QTest::qWait(50);
        // The attempt has ended, but its message is held back while /login is covered.
        QCOMPARE(snacks.count(), 0);
        QVERIFY(app->router().back());
        // Read straight after back(), so the held message has to be shown during the navigation
        // itself, not some time later.
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), wrongPassword);
        // Told once.
        form.openRegister();
        // A second return must find nothing left to tell, so the held message is cleared once it
        // has been shown.
        app->router().back();
        QCOMPARE(snacks.count(), 1);
    }

    void failureWhileAwayIsDroppedWhenThePageLeaves() {
        app->server.on("POST", "/auth/login", delayed(Answer::json(401, wrongPasswordBody), 150));
        auto form = std::make_unique<testing_support::Wired<LoginForm>>(app->container.get());
        form->setEmail(QStringLiteral("anna@example.com"));
        form->setPassword(QStringLiteral("rosszjelszo"));
        QSignalSpy snacks(form.get(), &AuthForm::snack);
        form->submit();
        form->openRegister();
        // From here the form holds a failure that it has not shown, the same state as in the test
        // above.
        QVERIFY(waitUntil([&] { return !form->busy(); }));
        // Registration led to the notice and on to a new sign-in page: the old one left the stack.
        form->close();
        // The location becomes /login again, which for an open form would be the moment to show
        // the failure. After close() the form must not take it for a return.
        app->router().go(QStringLiteral("/login"));
        QCOMPARE(snacks.count(), 0);
    }

    // --- registration ----------------------------------------------------------

    void registerValidatesEveryField_data() {
        QTest::addColumn<QStringList>("input"); // name, email, password, confirmation
        QTest::addColumn<QStringList>("errors");
        // The confirmation has no error here because it equals the password, both being empty;
        // only the password field complains.
        QTest::newRow("all empty") << QStringList{"", "", "", ""}
                                   << QStringList{"A név kötelező.", "Add meg az email címed.", "Add meg a jelszót.",
                                                  ""};
        // The name is trimmed before the check, so blanks alone count as missing.
        QTest::newRow("name of blanks") << QStringList{"   ", "anna@example.com", "jelszo123", "jelszo123"}
                                        << QStringList{"A név kötelező.", "", "", ""};
        // The two passwords are compared exactly as typed: "jelszo123" and "jelszo123 " differ by
        // one blank and are refused.
        QTest::newRow("confirmation with a trailing blank")
            << QStringList{"Kovács Anna", "anna@example.com", "jelszo123", "jelszo123 "}
            << QStringList{"", "", "", "A két jelszó nem egyezik."};
        // An accented letter in front of the @ makes the address invalid.
        QTest::newRow("accented address") << QStringList{"Kovács Anna", "éva@example.com", "jelszo123", "jelszo123"}
                                          << QStringList{"", "Érvénytelen email cím.", "", ""};
    }
    void registerValidatesEveryField() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, errors);
        testing_support::Wired<RegisterForm> form(app->container.get());
        form.setFullName(input[0]);
        form.setEmail(input[1]);
        form.setPassword(input[2]);
        form.setConfirmation(input[3]);
        form.submit();
        // Listed in the same order as the input column, so one comparison covers the four fields
        // and also shows that the others stay free of errors.
        QCOMPARE((QStringList{form.fullNameError(), form.emailError(), form.passwordError(), form.confirmationError()}),
                 errors);
        QVERIFY(!form.busy());
        QTest::qWait(50);
        QCOMPARE(app->server.requests().size(), 0);
    }

    void registerSendsTrimmedTextsAndGoesToTheNotice() {
        app->server.on("POST", "/auth/register", delayed(Answer::json(201, "{}"), 100));
        testing_support::Wired<RegisterForm> form(app->container.get());
        // Puts the registration page above /login, so the check below can tell replacing the whole
        // stack from replacing the top page.
        app->router().push(QStringLiteral("/register"));
        form.setFullName(QStringLiteral("  Kovács Anna "));
        form.setEmail(QStringLiteral(" anna+crm@example.com "));
        // Both fields end in a blank. They match, and the password has to be sent with that blank.
        form.setPassword(QStringLiteral("jelszo123 "));
        form.setConfirmation(QStringLiteral("jelszo123 "));
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        const auto body = app->lastBody("/auth/register");
        QCOMPARE(body["email"], "anna+crm@example.com");
        QCOMPARE(body["full_name"], "Kovács Anna");
        QCOMPARE(body["password"], "jelszo123 ");
        // The whole stack is replaced; the address survives the encoding.
        QCOMPARE(app->router().stack(), QStringList{"/verify-email?email=anna%2Bcrm%40example.com"});
        // Reads the address back the way a page receives it. In the location + is written as %2B
        // and @ as %40; a bare + in a query could be taken for a blank.
        QCOMPARE(AppRouter::pageProperties(app->router().location()).value("email").toString(),
                 QStringLiteral("anna+crm@example.com"));
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated); // registering does not sign in
    }

    void registerReadsTheAddressAgainAfterTheReply() {
        app->server.on("POST", "/auth/register", delayed(Answer::json(201, "{}"), 200));
        testing_support::Wired<RegisterForm> form(app->container.get());
        form.setFullName(QStringLiteral("Kovács Anna"));
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        form.setConfirmation(QStringLiteral("jelszo123"));
        form.submit();
        // The request has already left with the first address when the field is changed, so the
        // new one can only come from reading the field again.
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/register") == 1; }));
        form.setEmail(QStringLiteral(" masik@example.com "));
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(app->router().location(), QStringLiteral("/verify-email?email=masik%40example.com"));
    }

    void registerFailures_data() {
        QTest::addColumn<bool>("apiFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend message") << true << "Ez az email cím már foglalt.";
        QTest::newRow("not an ApiException") << false << "Ismeretlen hiba történt.";
    }
    void registerFailures() {
        QFETCH(bool, apiFailure);
        QFETCH(QString, message);
        if (!apiFailure) {
            // Overrides are given when the fixture is built, so the one made by init is replaced,
            // and the new one has to settle before use.
            app = std::make_unique<AppFixture>(
                std::vector{ProviderContainer::overrideWith(authRepositoryProvider, throwingRepository())});
            QVERIFY(app->settle());
        }
        // Needed for the backend row only; in the other row the repository throws without sending
        // anything.
        app->server.on("POST", "/auth/register", Answer::json(409, R"({"message":"Ez az email cím már foglalt."})"));
        testing_support::Wired<RegisterForm> form(app->container.get());
        form.setFullName(QStringLiteral("Kovács Anna"));
        form.setEmail(QStringLiteral("anna@example.com"));
        form.setPassword(QStringLiteral("jelszo123"));
        form.setConfirmation(QStringLiteral("jelszo123"));
        QSignalSpy snack(&form, &AuthForm::snack);
        form.submit();
        // Holds for both rows, because even the throwing repository waits 5 ms before it fails.
        QVERIFY(form.busy());
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), message);
        QCOMPARE(app->router().stack(), QStringList{"/login"}); // no navigation after a failure
    }

    void registerPageClosedBeforeTheReply() {
        app->server.on("POST", "/auth/register", delayed(Answer::json(201, "{}"), 200));
        app->router().push(QStringLiteral("/register"));
        auto *form = new testing_support::Wired<RegisterForm>(app->container.get());
        form->setFullName(QStringLiteral("Kovács Anna"));
        form->setEmail(QStringLiteral("anna@example.com"));
        form->setPassword(QStringLiteral("jelszo123"));
        form->setConfirmation(QStringLiteral("jelszo123"));
        form->submit();
        form->submit(); // busy: ignored
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/register") == 1; }));
        delete form;
        // Longer than the 200 ms of the answer. A successful reply would normally replace the
        // stack with the notice, so an unchanged stack shows that it was dropped.
        QTest::qWait(400);
        QCOMPARE(app->requestCount("/auth/register"), 1);
        QCOMPARE(app->router().stack(), (QStringList{"/login", "/register"})); // no navigation
    }

    // The meter under "Jelszó" follows every field: the name and the address
    // typed after the password re-rate it.
    void registerRatesThePasswordAsTyped_data() {
        // Each pair makes one step and has one entry in the two columns that follow, so steps must
        // be twice as long as strengths and labels.
        QTest::addColumn<QStringList>("steps"); // pairs of field and text, typed in turn
        QTest::addColumn<QList<int>>("strengths"); // after each step
        QTest::addColumn<QStringList>("labels");
        // A name without a password rates 0 with an empty label; the first letter of a password
        // brings it to 1.
        QTest::newRow("nothing typed yet, then a letter") << QStringList{"name", "Kovács Anna", "password", "x"}
                                                          << QList<int>{0, 1} << QStringList{"", "Nagyon gyenge"};
        // "KovacsAnna2024!" rates 3 until the name "Kovács Anna" is entered, then 1, and 3 again
        // under another name. The match is found despite the accent and the space.
        QTest::newRow("the name typed after the password")
            << QStringList{"password", "KovacsAnna2024!", "name", "Kovács Anna", "name", "Nagy Béla"}
            << QList<int>{3, 1, 3} << QStringList{"Közepes", "Nagyon gyenge", "Közepes"};
        // The password equals the part of the address before the @, which lowers it from 2 to 1.
        QTest::newRow("the address typed after the password")
            << QStringList{"password", "anna.kovacs", "email", "anna.kovacs@example.com"} << QList<int>{2, 1}
            << QStringList{"Gyenge", "Nagyon gyenge"};
        // Erasing the password returns to 0 and an empty label, not to the lowest rating, 1.
        QTest::newRow("strong, then erased") << QStringList{"password", "hajnali kávé piros esernyő", "password", ""}
                                             << QList<int>{4, 0} << QStringList{"Erős", ""};
    }
    void registerRatesThePasswordAsTyped() {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, strengths);
        QFETCH(QStringList, labels);
        testing_support::Wired<RegisterForm> form(app->container.get());
        QSignalSpy changes(&form, &RegisterForm::passwordStrengthChanged);
        // Goes through the list in pairs: i = 2 reads steps[2] and steps[3] and is checked against
        // entry 1 of the expected values.
        for (qsizetype i = 0; i < steps.size(); i += 2) {
            const QString field = steps[i];
            const QString text = steps[i + 1];
            const int before = form.passwordStrength();
            // Forgets the signals of earlier steps, so the check at the end concerns this step
            // alone.
            changes.clear();
            if (field == "name")
                form.setFullName(text);
            else if (field == "email")
                form.setEmail(text);
            else
                form.setPassword(text);
            QCOMPARE(form.passwordStrength(), strengths[i / 2]);
            QCOMPARE(form.passwordStrengthLabel(), labels[i / 2]);
            QCOMPARE(form.property("passwordStrength").toInt(), strengths[i / 2]); // what QML reads
            // The signal must come exactly when the rating changes. Typing the name before any
            // password leaves it at 0, so that step must emit nothing.
            QCOMPARE(changes.isEmpty(), before == form.passwordStrength());
        }
    }

    // A weak password is only a hint: the validators and the backend decide.
    void registerSendsAWeakPassword() {
        app->server.on("POST", "/auth/register", Answer::json(201, "{}"));
        testing_support::Wired<RegisterForm> form(app->container.get());
        form.setFullName(QStringLiteral("Kovács Anna"));
        form.setEmail(QStringLiteral("anna@example.com"));
        // Eight characters, enough for the length rule, yet given the lowest rating above zero.
        form.setPassword(QStringLiteral("password"));
        form.setConfirmation(QStringLiteral("password"));
        QCOMPARE(form.passwordStrengthLabel(), QStringLiteral("Nagyon gyenge"));
        form.submit();
        // The rating must not turn into a validation error, which would stop the request.
        QCOMPARE(form.passwordError(), QString());
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        QCOMPARE(app->lastBody("/auth/register")["password"], "password");
    }

    void registerLinkGoesBackToLogin() {
        app->router().push(QStringLiteral("/register"));
        testing_support::Wired<RegisterForm> form(app->container.get());
        // Leads back to the page below and must not leave a second /login on the stack.
        form.openLogin();
        QCOMPARE(app->router().stack(), QStringList{"/login"});
    }

    // --- notice -----------------------------------------------------------------

    void noticeShowsTheAddressOrTheStandIn() {
        testing_support::Wired<VerifyEmailForm> form(app->container.get());
        // Without an address the sentence on the page still needs something to show, so a general
        // phrase takes its place.
        QCOMPARE(form.displayAddress(), QStringLiteral("a megadott email címed"));
        form.setEmail(QStringLiteral("anna+crm@example.com"));
        QCOMPARE(form.displayAddress(), QStringLiteral("anna+crm@example.com"));
    }

    void noticeResendSaysSoWithoutARequest() {
        testing_support::Wired<VerifyEmailForm> form(app->container.get());
        QSignalSpy snack(&form, &AuthForm::snack);
        form.resend();
        // Asked twice in a row, the form answers twice; the second call is not swallowed.
        form.resend();
        QCOMPARE(snack.count(), 2);
        // No mail went out, and the bar does not claim one did.
        QCOMPARE(snack.at(1).at(0).toString(),
                 QStringLiteral("A linket innen nem tudjuk újraküldeni. Nézd meg a levélszemét (spam) mappát is."));
        QTest::qWait(50);
        QCOMPARE(app->server.requests().size(), 0);
    }

    void noticeProceedLeavesOnlyTheLoginPage() {
        // Makes the notice the only page on the stack, as it is after a registration.
        app->router().go(QStringLiteral("/verify-email?email=a%40b.hu"));
        testing_support::Wired<VerifyEmailForm> form(app->container.get());
        // The form has been given no address; the one in the route does not reach it by itself. So
        // the target is plain /login.
        form.proceed();
        QCOMPARE(app->router().stack(), QStringList{"/login"});
        QVERIFY(!app->router().canGoBack());
        // with the registered address: the sign-in page gets it
        app->router().go(QStringLiteral("/verify-email?email=a%2Bb%40c.hu"));
        // Set by hand because there is no page here to pass the address from the route on to the
        // form.
        form.setEmail(QStringLiteral("a+b@c.hu"));
        form.proceed();
        // The address is encoded again for the new route, so the + survives a second trip.
        QCOMPARE(app->router().stack(), QStringList{"/login?email=a%2Bb%40c.hu"});
        QCOMPARE(AppRouter::pageProperties(app->router().location()).value("email").toString(),
                 QStringLiteral("a+b@c.hu"));
    }

    // --- reset link -------------------------------------------------------------

    void resetValidatesTheAddress() {
        testing_support::Wired<ForgotPasswordForm> form(app->container.get());
        form.submit();
        QCOMPARE(form.emailError(), QStringLiteral("Add meg az email címed."));
        form.setEmail(QStringLiteral("nem-email"));
        // A second attempt replaces the first message with the one for a malformed address.
        form.submit();
        QCOMPARE(form.emailError(), QStringLiteral("Érvénytelen email cím."));
        QTest::qWait(50);
        QCOMPARE(app->server.requests().size(), 0);
        QVERIFY(!form.sent());
    }

    void resetSendsTheTrimmedAddressAndConfirms() {
        app->server.on("POST", "/auth/forgot-password", Answer::json(200, R"({"ok":true})"));
        testing_support::Wired<ForgotPasswordForm> form(app->container.get());
        form.setEmail(QStringLiteral("  anna@example.com  "));
        QSignalSpy sent(&form, &ForgotPasswordForm::sentChanged);
        form.submit();
        QVERIFY(waitUntil([&] { return !form.busy(); }));
        // Compares the complete text, so an extra member such as device data would fail as well as
        // an untrimmed address.
        QCOMPARE(app->lastBody("/auth/forgot-password").dump(), R"({"email":"anna@example.com"})");
        QVERIFY(form.sent());
        QCOMPARE(sent.count(), 1);
        // The confirmation names the address that was sent, without the blanks that are still in
        // the field.
        QCOMPARE(form.sentAddress(), QStringLiteral("anna@example.com"));
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
        form.backToLogin();
        QCOMPARE(app->router().stack(), QStringList{"/login"});
    }

    void resetFailures_data() {
        QTest::addColumn<bool>("apiFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend unreachable") << true << "Nem sikerült elérni a szervert.";
        QTest::newRow("not an ApiException") << false << "Ismeretlen hiba történt.";
    }
    void resetFailures() {
        QFETCH(bool, apiFailure);
        QFETCH(QString, message);
        // A port nobody listens on, or a repository that throws something else.
        AppSettings unreachable;
        // Built in both rows but used only in the first, where it replaces the settings of the
        // whole container.
        unreachable.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // The override has to be chosen before the fixture exists, so init's fixture is thrown
        // away in both rows.
        app = std::make_unique<AppFixture>(
            apiFailure ? std::vector{ProviderContainer::overrideWithValue(appSettingsProvider, unreachable)}
                       : std::vector{ProviderContainer::overrideWith(authRepositoryProvider, throwingRepository())});
        QVERIFY(app->settle());
        testing_support::Wired<ForgotPasswordForm> form(app->container.get());
        form.setEmail(QStringLiteral("anna@example.com"));
        QSignalSpy snack(&form, &AuthForm::snack);
        form.submit();
        // Allows far more time than a local answer needs, so that the client can give up on the
        // connection by itself.
        QVERIFY(waitUntil([&] { return !form.busy(); }, std::chrono::seconds(20)));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), message);
        // After a failure the form stays on the entry field with its text, ready for another try.
        QVERIFY(!form.sent());
        QCOMPARE(form.email(), QStringLiteral("anna@example.com"));
    }

    void resetPageClosedBeforeTheReply() {
        app->server.on("POST", "/auth/forgot-password", delayed(Answer::json(200, "{}"), 200));
        auto *form = new testing_support::Wired<ForgotPasswordForm>(app->container.get());
        form->setEmail(QStringLiteral("anna@example.com"));
        form->submit();
        // Ignored, because the first submit has already made the form busy; the count at the end
        // proves it.
        form->submit();
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/forgot-password") == 1; }));
        delete form;
        QTest::qWait(400);
        QCOMPARE(app->requestCount("/auth/forgot-password"), 1);
    }

    // The page has left the stack but is still alive (sliding out): the reply
    // changes nothing, shows nothing and leads nowhere.
    void closedFormDropsTheReply_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        // The successful rows matter as much as the failing ones: success would navigate or show
        // the confirmation, failure would show a snack.
        QTest::newRow("sign-in fails") << "login" << QByteArray("/auth/login") << 401;
        QTest::newRow("registration succeeds") << "register" << QByteArray("/auth/register") << 201;
        QTest::newRow("registration fails") << "register" << QByteArray("/auth/register") << 409;
        QTest::newRow("reset link sent") << "reset" << QByteArray("/auth/forgot-password") << 200;
        QTest::newRow("reset request fails") << "reset" << QByteArray("/auth/forgot-password") << 500;
    }
    void closedFormDropsTheReply() {
        QFETCH(QString, form);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        // The body follows from the row's status: below 300 an empty object, otherwise an error
        // with a message that would be shown if the form still listened.
        app->server.on("POST", path,
                       delayed(Answer::json(status, status < 300 ? "{}" : R"({"message":"Valami hiba."})"), 100));
        // Registration and reset pages sit above /login. One route serves both, because the test
        // only compares the stack before and after.
        if (form != "login") app->router().push(QStringLiteral("/register"));
        const QStringList stackBefore = app->router().stack();
        // All three forms exist in every row, but only the chosen one is filled and submitted.
        testing_support::Wired<LoginForm> login(app->container.get());
        testing_support::Wired<RegisterForm> registration(app->container.get());
        testing_support::Wired<ForgotPasswordForm> reset(app->container.get());
        AuthForm *subject = nullptr;
        if (form == "login") {
            login.setEmail(QStringLiteral("anna@example.com"));
            login.setPassword(QStringLiteral("jelszo123"));
            subject = &login;
        } else if (form == "register") {
            registration.setFullName(QStringLiteral("Kovács Anna"));
            registration.setEmail(QStringLiteral("anna@example.com"));
            registration.setPassword(QStringLiteral("jelszo123"));
            registration.setConfirmation(QStringLiteral("jelszo123"));
            subject = &registration;
        } else {
            reset.setEmail(QStringLiteral("anna@example.com"));
            subject = &reset;
        }
        QSignalSpy snack(subject, &AuthForm::snack);
        // Calls submit by name through the base pointer. Within one thread the call is direct, so
        // busy can be checked on the next line; if no such method were found, that check would
        // fail.
        QMetaObject::invokeMethod(subject, "submit");
        QVERIFY(subject->busy());
        // Closed with the request open, while the object stays alive; the tests that delete the
        // form cover the other case.
        subject->close();
        // Closing does not take the request back: it still has to reach the server, so there is a
        // reply to drop.
        QVERIFY(waitUntil([&] { return app->requestCount(path) == 1; }));
        // Three times the 100 ms delay, enough for the reply to come in.
        QTest::qWait(300);
        QCOMPARE(snack.count(), 0);
        QCOMPARE(app->router().stack(), stackBefore);
        // Means most in the "reset link sent" row, where an open form would now show its
        // confirmation.
        QCOMPARE(reset.sent(), false);
        QCOMPARE(app->auth().status(), AuthStatus::Unauthenticated);
    }
};

// Runs with a QCoreApplication and no GUI, which is enough because the forms are driven without
// any page.
QTEST_GUILESS_MAIN(AuthFormsTest)
#include "tst_auth_forms.moc"
