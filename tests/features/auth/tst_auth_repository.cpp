/*
 * Checks AuthRepository at its two edges: the exact requests it sends to a local HTTP server and
 * the exact keys it leaves in the secure store. Each test scripts the server and fills the store,
 * runs one or more repository calls to their end through await() or failureOf(), then compares
 * paths, bodies, headers and stored values. Two tests replace the store with one that holds its
 * operations back, to pin down what happens when a call returns before the keychain has answered.
 * Token expiry is tested apart from all this, as a plain function of a token and a time.
 */
#include "auth_fixture.h"
#include "core/network/api_exception.h"
#include "held_secure_store.h"

#include <QLoggingCategory>
#include <QMutex>

using namespace auth_testing;
using nlohmann::ordered_json;
using testing_support::await;
using testing_support::waitUntil;
using Answer = TestHttpServer::Answer;

// Needed for the data tables whose columns hold a scripted answer, since QtTest stores and fetches
// column values through the meta-type system.
Q_DECLARE_METATYPE(TestHttpServer::Answer)

namespace {

const QString kEmail = QStringLiteral("anna@example.hu");

// Joins raw bytes, so the comparison also fixes the order of the members and the absence of
// blanks. Nothing is escaped here: a caller whose password holds quotes or backslashes has to pass
// them in JSON-escaped form.
QByteArray loginBody(const QByteArray &email, const QByteArray &password,
                     const QByteArray &device = kSampleDeviceJson) {
    return R"({"email":")" + email + R"(","password":")" + password + R"(","device_data":)" + device +
           R"(,"ip_address":"203.0.113.7"})";
}

// Fails the test unless `error` is an ApiException; gives it back.
ApiException apiExceptionOf(std::exception_ptr error) {
    // A null pointer means the call did not fail at all; it is caught first because
    // rethrow_exception must not be given one. The failures are thrown since QtTest's checks
    // cannot return from a function with a result.
    if (!error) throw std::runtime_error("the call succeeded");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // Returned by value: the caught object belongs to the exception and may be gone once the
        // pointer is released.
        return e;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("not an ApiException: ") + e.what());
    }
}

// Tells a failure reported by the API layer from one raised while reading the answer. The callers
// check for null first, as rethrowing needs a real exception.
bool isApiException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Holds both kinds of key: access_token, auth_user and avatar_image belong to the session and go
// when it is wiped, while theme_mode and device_id must survive it. Tests compare against the
// whole map to show that nothing was touched.
QMap<QString, QString> fullSession() {
    return {{"access_token", "old-token"},
            {"auth_user", R"({"id":"1","full_name":"Régi","email":"old@example.hu"})"},
            {"avatar_image", "AAAA"},
            {"theme_mode", "dark"},
            {"device_id", "0123456789abcdef0123456789abcdef"}};
}

QStringList capturedLog;
// Qt may call a message handler from whichever thread logs, so appending to the shared list is
// locked.
QMutex capturedLogMutex;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    QMutexLocker lock(&capturedLogMutex);
    capturedLog << message;
}

} // namespace

// Tests share no state except the captured log, which its one user clears first; store, server and
// repository come from a new Fixture in each test.
class AuthRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    void loginSendsTheCredentialsAndStoresTheSession_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("token");
        // The rows fix which member supplies the token: access_token wins wherever it stands in
        // the object, and accessToken is used when the first is absent or null. An empty text
        // still counts as a token and is stored as it is.
        QTest::newRow("access_token") << QByteArray(R"({"access_token":"tok-a","token_type":"bearer"})") << "tok-a";
        QTest::newRow("accessToken only") << QByteArray(R"({"accessToken":"tok-b"})") << "tok-b";
        QTest::newRow("access_token null") << QByteArray(R"({"access_token":null,"accessToken":"tok-c"})") << "tok-c";
        QTest::newRow("access_token first")
            << QByteArray(R"({"accessToken":"tok-x","access_token":"tok-d"})") << "tok-d";
        QTest::newRow("empty token text") << QByteArray(R"({"access_token":""})") << "";
    }
    void loginSendsTheCredentialsAndStoresTheSession() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, token);
        Fixture f;
        f.store->values.insert("access_token", "stale"); // must not travel with the sign-in
        f.server.on("POST", "/auth/login", Answer::json(200, answer));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));

        // Quotes, a backslash and accents in the password go out JSON-escaped, as typed.
        const User user = await(f.repository().login(kEmail, QString::fromUtf8(" Jó \"jelszó\" \\ ")));

        // The order shows that the user is fetched after the sign-in, with the token just
        // received.
        QCOMPARE(f.requestPaths(), (QStringList{"POST /auth/login", "GET /auth/me"}));
        const auto &login = f.server.requests().at(0);
        // The expected bytes are spelled out: ó is C3 B3 in UTF-8 and goes out unescaped, each
        // quote gets a backslash in front, the single backslash becomes two, and the blanks at
        // both ends are kept.
        QCOMPARE(login.body, loginBody("anna@example.hu", "\x20J\xc3\xb3 \\\"jelsz\xc3\xb3\\\" \\\\ "));
        QVERIFY(login.header("Content-Type").startsWith("application/json"));
        // The store held "stale" when the call began, so a missing header proves that the sign-in
        // leaves the old token out and not merely that there was none.
        QVERIFY(!login.hasHeader("Authorization"));
        // (the test server trims header values: an empty token reads back as "Bearer")
        QCOMPARE(f.server.requests().at(1).header("Authorization"), ("Bearer " + token).toUtf8().trimmed());

        QCOMPARE(user.id(), QStringLiteral("7"));
        QCOMPARE(user.fullName(), QStringLiteral("Kiss Anna"));
        QCOMPARE(user.email(), kEmail);
        QCOMPARE(f.store->values.value("access_token"), token);
        // What is cached is the user's own JSON form, not the text the backend sent.
        QCOMPARE(f.store->values.value("auth_user"), QString::fromStdString(user.toJson().dump()));
        // Token before user.
        QCOMPARE(f.writes(), (QStringList{"write:access_token", "write:auth_user"}));
    }

    // The code step sends the plain sign-in body with one more member at its end.
    void loginSendsTheSecondFactorLast_data() {
        // The kind travels as an int and is cast back to the enum in the test, where it picks the
        // factory that builds the factor.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("authenticator code")
            << int(SecondFactor::Kind::OtpCode) << "123456" << QByteArray(R"(,"otp_code":"123456"})");
        QTest::newRow("recovery code") << int(SecondFactor::Kind::RecoveryCode) << "ab12-cd34"
                                       << QByteArray(R"(,"recovery_code":"ab12-cd34"})");
        // A quote goes out escaped; blanks stay (trimming is the form's job).
        QTest::newRow("code sent as given")
            << int(SecondFactor::Kind::RecoveryCode) << " x\"y " << QByteArray(",\"recovery_code\":\" x\\\"y \"}");
    }
    void loginSendsTheSecondFactorLast() {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QByteArray, tail);
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        const SecondFactor factor = SecondFactor::Kind(kind) == SecondFactor::Kind::OtpCode
                                        ? SecondFactor::otpCode(code)
                                        : SecondFactor::recoveryCode(code);
        const User user = await(f.repository().login(kEmail, "Titok123!", factor));
        QCOMPARE(user.fullName(), QStringLiteral("Kiss Anna"));
        QByteArray expected = loginBody("anna@example.hu", "Titok123!");
        expected.chop(1);
        QCOMPARE(f.server.requests().at(0).body, expected + tail);
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("tok"));
    }

    void loginWithoutATokenFailsWithoutStoring_data() {
        QTest::addColumn<Answer>("answer");
        // Each of these is a 200, so the status gives no hint of failure. A numeric token is not
        // converted to text, and a bare array or a plain text is not taken for a token either.
        QTest::newRow("no token member") << Answer::json(200, R"({"token_type":"bearer"})");
        QTest::newRow("both null") << Answer::json(200, R"({"access_token":null,"accessToken":null})");
        QTest::newRow("token a number") << Answer::json(200, R"({"access_token":12345})");
        QTest::newRow("array") << Answer::json(200, R"(["tok"])");
        QTest::newRow("text body") << Answer::text(200, "tok");
        QTest::newRow("empty body") << Answer::text(200, "");
    }
    void loginWithoutATokenFailsWithoutStoring() {
        QFETCH(Answer, answer);
        Fixture f;
        f.server.on("POST", "/auth/login", answer);
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        const auto error = failureOf(f.repository().login(kEmail, "Titok123!"));
        QVERIFY(error);
        // The backend did not report an error, so this is not an ApiException but the type error
        // from reading the answer. Callers that handle ApiException alone will not catch it.
        QVERIFY(!isApiException(error));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(error));
        QVERIFY(f.store->values.isEmpty());
        QVERIFY(f.writes().isEmpty());
        // With no token there is nothing to ask /auth/me with, so the call stops after the first
        // request.
        QCOMPARE(f.requestPaths(), QStringList{"POST /auth/login"});
    }

    void wrongPasswordLeavesStorageAlone_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("401 without message") << Answer::json(401, "{}") << "Hibás email vagy jelszó.";
        QTest::newRow("401 with detail") << Answer::json(401, R"({"detail":"Hibás jelszó, próbáld újra."})")
                                         << "Hibás jelszó, próbáld újra.";
        // A body that is not an object keeps the default message, also on 401.
        QTest::newRow("401 with a text body") << Answer::text(401, "Unauthorized") << "Ismeretlen hiba történt.";
    }
    void wrongPasswordLeavesStorageAlone() {
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        Fixture f;
        // A full session is in place to show that a refused sign-in does not end it: the 401 here
        // is about the typed password, unlike a 401 for a request that carries the stored token.
        f.store->values = fullSession();
        f.server.on("POST", "/auth/login", answer);
        const ApiException e = apiExceptionOf(failureOf(f.repository().login(kEmail, "rossz-jelszo")));
        QCOMPARE(e.message(), message);
        QCOMPARE(e.statusCode(), std::optional<int>(401));
        QCOMPARE(f.store->values, fullSession());
        QVERIFY(f.writes().isEmpty());
        QCOMPARE(f.requestPaths(), QStringList{"POST /auth/login"});
    }

    void loginTransportFailureIsAnApiException() {
        // In the offline fixture no answer comes back, so the exception has a message but no
        // status code. Callers have to treat the code as optional.
        Fixture f(sampleDevice(), /*offline=*/true);
        const ApiException e = apiExceptionOf(failureOf(f.repository().login(kEmail, "Titok123!")));
        QCOMPARE(e.message(), QStringLiteral("Nem sikerült elérni a szervert."));
        QVERIFY(!e.statusCode());
        QVERIFY(f.store->values.isEmpty());
    }

    void meFailingAfterTheTokenSignsInWithAFallbackUser_data() {
        QTest::addColumn<Answer>("me");
        // By now the token is valid and stored, so trouble in reading the profile must not undo
        // the sign-in. The rows cover a server error, a lost connection, two unusable bodies and a
        // 403; a 401 is handled differently and has its own test.
        QTest::newRow("500") << Answer::json(500, R"({"detail":"hiba"})");
        QTest::newRow("dropped connection") << Answer::dropped();
        QTest::newRow("not an object") << Answer::text(200, "ok");
        QTest::newRow("wrong member type") << Answer::json(200, R"({"email":"x@y.hu","two_factor_enabled":1})");
        QTest::newRow("403") << Answer::json(403, R"({"detail":"Tiltott."})");
    }
    void meFailingAfterTheTokenSignsInWithAFallbackUser() {
        QFETCH(Answer, me);
        Fixture f;
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", me);
        const User user = await(f.repository().login(kEmail, "Titok123!"));
        QCOMPARE(user, User(kEmail, QString(), kEmail));
        QVERIFY(!user.avatarUrl());
        QVERIFY(!user.twoFactorEnabled());
        QVERIFY(!user.createdAt());
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("tok"));
        // Missing values are written as explicit nulls and not left out. The avatar's key is in
        // camel case while the others use underscores; a reader of stored users has to expect just
        // these names.
        QCOMPARE(f.store->values.value("auth_user"),
                 QStringLiteral(R"({"id":"anna@example.hu","full_name":"","email":"anna@example.hu",)"
                                R"("avatarUrl":null,"two_factor_enabled":false,"created_at":null})"));
    }

    // The token just issued is refused: the sign-in fails with the answer's
    // message instead of signing in a user without a token.
    void meRefusingTheNewTokenFailsTheSignIn_data() {
        QTest::addColumn<Answer>("me");
        QTest::addColumn<QString>("message");
        QTest::newRow("without a message") << Answer::json(401, "{}") << "A munkamenet lejárt. Jelentkezz be újra.";
        QTest::newRow("with the backend's message")
            << Answer::json(401, R"({"detail":"A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra."})")
            << "A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra.";
    }
    void meRefusingTheNewTokenFailsTheSignIn() {
        QFETCH(Answer, me);
        QFETCH(QString, message);
        Fixture f;
        // These two keys are there to show that the clean-up after the refusal is limited to the
        // session.
        f.store->values = {{"theme_mode", "dark"}, {"device_id", "0123456789abcdef0123456789abcdef"}};
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", me);
        const ApiException e = apiExceptionOf(failureOf(f.repository().login(kEmail, "Titok123!")));
        QCOMPARE(e.message(), message);
        QCOMPARE(e.statusCode(), std::optional<int>(401));
        // The token was issued and then refused, so it must not remain; keys() lists in ascending
        // order, which is why device_id stands first.
        QCOMPARE(f.store->values.keys(), (QStringList{"device_id", "theme_mode"}));
        QVERIFY(f.writes().filter("auth_user").isEmpty());
    }

    // The sign-in does not wait for the keychain: it returns while both writes
    // are still on their way, /auth/me carries the token on its way, and the
    // writes' outcome decides what the run keeps and what the person is told.
    void signInDoesNotWaitForTheKeychain_data() {
        QTest::addColumn<QString>("failing"); // the key whose write fails; empty: none
        QTest::addColumn<QStringList>("stored"); // what the keychain holds in the end
        QTest::addColumn<bool>("tokenInMemoryOnly"); // the run keeps it and the person is told
        // Only a lost token matters to the person: without it the session ends with the run. A
        // user that could not be written is not announced, as the token is in the keychain and the
        // user can be fetched again.
        QTest::newRow("both land") << "" << QStringList{"access_token", "auth_user"} << false;
        QTest::newRow("token fails") << "access_token" << QStringList{"auth_user"} << true;
        QTest::newRow("user fails") << "auth_user" << QStringList{"access_token"} << false;
    }
    void signInDoesNotWaitForTheKeychain() {
        QFETCH(QString, failing);
        QFETCH(QStringList, stored);
        QFETCH(bool, tokenInMemoryOnly);
        // This store queues its operations until letThrough(), which freezes the moment between
        // the return of the sign-in and the keychain's work.
        auto keychain = std::make_shared<HeldSecureStore>();
        Fixture f(sampleDevice(), false, keychain, /*cached=*/true);
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        TokenStorage &storage = f.container->read(tokenStorageProvider);
        int told = 0;
        // Registered before the sign-in so that no notice can be missed; the counter also shows
        // that it comes once and not for each later read.
        storage.onUnsavedSession([&] { ++told; });

        const User user = await(f.repository().login(kEmail, "Titok123!"));
        QCOMPARE(user.fullName(), QStringLiteral("Kiss Anna"));
        // The token cannot have come from the keychain, whose writes are both still waiting, so it
        // was served from memory.
        QCOMPARE(f.server.requests().at(1).header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(keychain->waiting(), 2); // token, then user: nothing has reached the keychain yet
        QVERIFY(keychain->values.isEmpty());
        QCOMPARE(told, 0);

        // The fault is set after the writes were queued and before they are let through, so it
        // strikes the operation itself and not the call that asked for it.
        if (!failing.isEmpty()) keychain->failOn(failing, MemorySecureStore::Write);
        keychain->letThrough();
        QCOMPARE(keychain->log, (QStringList{"write:access_token", "write:auth_user"}));
        QCOMPARE(keychain->values.keys(), stored);
        QCOMPARE(storage.keepsSessionInMemory(), tokenInMemoryOnly);
        QCOMPARE(told, tokenInMemoryOnly ? 1 : 0);
        // The run goes on with the session either way.
        keychain->heal();
        // In the row where the token's write failed the keychain does not hold it, so this value
        // can only come from memory. In the other rows memory and keychain agree.
        QCOMPARE(await(storage.readAccessToken()), std::optional<QString>("tok"));
        QCOMPARE(await(f.repository().me()).fullName(), QStringLiteral("Kiss Anna"));
        // Index 2 is the call just made: 0 was the sign-in and 1 its own /auth/me.
        QCOMPARE(f.server.requests().at(2).header("Authorization"), QByteArray("Bearer tok"));
    }

    // Signing out (or a refused token wiping the session) before the writes
    // landed: the deletes come after them and nothing of the session is left.
    void signOutBeforeTheWritesLanded_data() {
        // The danger is in the order: a delete that overtook a waiting write would find nothing to
        // remove, and the write would then bring the signed-out session back.
        QTest::addColumn<bool>("writesFail");
        QTest::addColumn<bool>("refused"); // the wipe comes from a 401 instead of the sign-out
        QTest::newRow("sign-out, writes land") << false << false;
        QTest::newRow("sign-out, writes fail") << true << false;
        QTest::newRow("refused token, writes land") << false << true;
    }
    void signOutBeforeTheWritesLanded() {
        QFETCH(bool, writesFail);
        QFETCH(bool, refused);
        auto keychain = std::make_shared<HeldSecureStore>();
        // A key outside the session, to show that the wipe leaves it alone.
        keychain->values.insert("theme_mode", "dark");
        Fixture f(sampleDevice(), false, keychain, /*cached=*/true);
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        await(f.repository().login(kEmail, "Titok123!"));
        QCOMPARE(keychain->waiting(), 2);

        // The tasks are kept and not awaited here, because neither can finish while the keychain
        // holds its operations; QCoro starts them at the call, so their deletes are queued
        // already.
        std::optional<QCoro::Task<void>> signingOut;
        std::optional<QCoro::Task<User>> refusedCall; // its 401 wipes the session through the hook
        if (refused) {
            // The new route answer applies from here on: the sign-in got a 200 from the same path,
            // the next call gets the 401 that triggers the wipe.
            f.server.on("GET", "/auth/me", Answer::json(401, "{}"));
            refusedCall.emplace(f.repository().me());
            QVERIFY(waitUntil([&] { return keychain->waiting() == 3; })); // its first delete waits behind the writes
        } else {
            signingOut.emplace(f.repository().logout());
        }
        // The failures cover what is released in this round; healing straight afterwards lets the
        // remaining steps work normally.
        if (writesFail) keychain->failEverything();
        keychain->letThrough();
        keychain->heal();
        if (signingOut) await(std::move(*signingOut));
        if (refusedCall) QVERIFY(failureOf(std::move(*refusedCall)));
        // Releases deletes that may have been queued after the first round.
        keychain->letThrough();
        // Just the start of the log is compared: both writes first, then the first delete. The
        // order of the remaining deletes is left open.
        QCOMPARE(keychain->log.mid(0, 3),
                 (QStringList{"write:access_token", "write:auth_user", "remove:access_token"}));
        QCOMPARE(keychain->values.keys(), QStringList{"theme_mode"});
        TokenStorage &storage = f.container->read(tokenStorageProvider);
        // A failed token write would normally leave the session in memory with a notice pending.
        // After the sign-out neither may remain, or the person would be told about a session that
        // has ended, and reads would still return it.
        QVERIFY(!storage.keepsSessionInMemory());
        QVERIFY(!storage.takeUnsavedSessionNotice());
        QVERIFY(!await(storage.readAccessToken()));
        QVERIFY(!await(storage.readUser()));
    }

    void emptyDeviceRecordSendsNulls() {
        Fixture f(DeviceRecord{});
        f.server.on("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok"})"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        await(f.repository().login(kEmail, "Titok123!"));
        // Unknown device values go out as null with all five members present, so the shape of
        // device_data does not depend on what could be found out. The IP address is not part of
        // the record and is sent as usual.
        QCOMPARE(f.server.requests().at(0).body,
                 loginBody("anna@example.hu", "Titok123!",
                           R"({"platform":null,"model":null,"os_version":null,"app_version":null,"device_id":null})"));
    }

    void registrationBuildsTheUserFromWhatWasEntered_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("email");
        // Anything without a usable object, be it an empty body, plain text or a JSON string,
        // counts as success and leaves the entered values in place.
        QTest::newRow("empty body") << Answer::text(201, "", "") << "Kiss Anna"
                                    << "anna@example.hu";
        QTest::newRow("text body") << Answer::text(200, "Created") << "Kiss Anna"
                                   << "anna@example.hu";
        QTest::newRow("json text") << Answer::json(201, R"("ok")") << "Kiss Anna"
                                   << "anna@example.hu";
        QTest::newRow("overrides") << Answer::json(201, R"({"id":99,"full_name":"Kiss A.","email":"a@example.hu"})")
                                   << "Kiss A."
                                   << "a@example.hu";
        // A null is treated like an absent member and does not erase what was entered.
        QTest::newRow("null members") << Answer::json(201, R"({"full_name":null,"email":null})") << "Kiss Anna"
                                      << "anna@example.hu";
        QTest::newRow("empty object") << Answer::json(200, "{}") << "Kiss Anna"
                                      << "anna@example.hu";
    }
    void registrationBuildsTheUserFromWhatWasEntered() {
        QFETCH(Answer, answer);
        QFETCH(QString, fullName);
        QFETCH(QString, email);
        Fixture f;
        // The token is stored so that the missing Authorization header below means something:
        // registering leaves it out even while someone is signed in.
        f.store->values.insert("access_token", "signed-in-token");
        f.server.on("POST", "/auth/register", answer);
        const User user = await(f.repository().registerAccount(kEmail, QStringLiteral("Kiss Anna"), "Titok123!"));

        QCOMPARE(f.requestPaths(), QStringList{"POST /auth/register"});
        const auto &request = f.server.requests().at(0);
        QCOMPARE(request.body,
                 QByteArray(R"({"email":"anna@example.hu","full_name":"Kiss Anna","password":"Titok123!",)"
                            R"("device_data":)") +
                     kSampleDeviceJson + R"(,"ip_address":"203.0.113.7"})");
        QVERIFY(!request.hasHeader("Authorization"));
        // The id is the typed address in each row, including the one where the backend sends id
        // 99: name and e-mail may be overridden by the answer, the id is not.
        QCOMPARE(user, User(kEmail, fullName, email));
        // Registering is not signing in, so neither a token nor a user is stored.
        QVERIFY(f.writes().isEmpty());
    }

    void registrationFailures_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("api");
        QTest::addColumn<QString>("message");
        QTest::newRow("409 detail") << Answer::json(409, R"({"detail":"Ez az email cím már foglalt."})") << true
                                    << "Ez az email cím már foglalt.";
        // The message is put together from the `msg` texts of the detail list, one per line, which
        // gives "A\nB"; the separate `errors` object does not appear in it.
        QTest::newRow("422 with field errors")
            << Answer::json(422, R"({"detail":[{"msg":"A"},{"msg":"B"}],"errors":{"email":["a","b"]}})") << true
            << "A\nB";
        // An absent or null name falls back to the entered one, but a number is an error in
        // reading the answer. It is not an ApiException, so its message is not compared.
        QTest::newRow("full_name of the wrong type") << Answer::json(201, R"({"full_name":5})") << false << "";
    }
    void registrationFailures() {
        QFETCH(Answer, answer);
        QFETCH(bool, api);
        QFETCH(QString, message);
        Fixture f;
        f.server.on("POST", "/auth/register", answer);
        const auto error = failureOf(f.repository().registerAccount(kEmail, "Kiss Anna", "Titok123!"));
        QVERIFY(error);
        QCOMPARE(isApiException(error), api);
        if (api) QCOMPARE(apiExceptionOf(error).message(), message);
        QVERIFY(f.writes().isEmpty());
    }

    void forgotPasswordPostsOnlyTheAddress() {
        Fixture f;
        f.store->values.insert("access_token", "signed-in-token");
        f.server.on("POST", "/auth/forgot-password", Answer::json(200, R"({"message":"Elküldtük."})"));
        await(f.repository().forgotPassword(kEmail));
        QCOMPARE(f.requestPaths(), QStringList{"POST /auth/forgot-password"});
        // Neither device data nor an IP address goes along, in contrast to signing in and
        // registering.
        QCOMPARE(f.server.requests().at(0).body, QByteArray(R"({"email":"anna@example.hu"})"));
        // Checked with a token in the store, so the header was left out on purpose and not for
        // want of a token.
        QVERIFY(!f.server.requests().at(0).hasHeader("Authorization"));
        QVERIFY(f.writes().isEmpty());
    }

    void forgotPasswordFailures_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // 0: none
        QTest::newRow("500 html") << false << Answer::text(500, "<html>oops</html>", "text/html")
                                  << "Ismeretlen hiba történt." << 500;
        // skipAuth: a 401 here does not wipe the session.
        QTest::newRow("401") << false << Answer::json(401, "{}") << "Hibás email vagy jelszó." << 401;
        // The answer is just a filler for the column, because no request reaches the server in
        // this row.
        QTest::newRow("no connection") << true << Answer() << "Nem sikerült elérni a szervert." << 0;
    }
    void forgotPasswordFailures() {
        QFETCH(bool, offline);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(int, status);
        Fixture f(sampleDevice(), offline);
        f.store->values = fullSession();
        f.server.on("POST", "/auth/forgot-password", answer);
        const ApiException e = apiExceptionOf(failureOf(f.repository().forgotPassword(kEmail)));
        QCOMPARE(e.message(), message);
        // Zero stands for "no status code" in the table, so a failure without an answer can share
        // the column with real codes.
        QCOMPARE(e.statusCode().value_or(0), status);
        // The session survives all the failures, the 401 included, since this call does not carry
        // the stored token.
        QCOMPARE(f.store->values, fullSession());
    }

    void meReadsTheUserWithTheToken() {
        Fixture f;
        f.store->values.insert("access_token", "tok");
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        const User user = await(f.repository().me());
        QCOMPARE(user.id(), QStringLiteral("7"));
        QCOMPARE(f.server.requests().at(0).header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(f.server.requests().at(0).body, QByteArray());
    }

    void meFailures() {
        Fixture f;
        f.store->values = fullSession();
        // The order of the two answers matters: the first leaves the session whole, which is
        // checked before the second wipes it.
        f.server.enqueue("GET", "/auth/me", Answer::json(200, "[]"));
        f.server.enqueue("GET", "/auth/me", Answer::json(401, "{}"));

        const auto shape = failureOf(f.repository().me());
        // A list where an object belongs fails while being read. It says nothing against the
        // token, so the store stays as it was.
        QVERIFY(shape && !isApiException(shape));
        QCOMPARE(f.store->values, fullSession());

        const ApiException e = apiExceptionOf(failureOf(f.repository().me()));
        QCOMPARE(e.message(), QStringLiteral("A munkamenet lejárt. Jelentkezz be újra."));
        QCOMPARE(e.statusCode(), std::optional<int>(401));
        // A 401 to a request that carried the stored token ends the session: token, user and
        // avatar go, the settings stay.
        QCOMPARE(f.store->values.keys(), (QStringList{"device_id", "theme_mode"}));
    }

    void currentUserAtStart_data() {
        QTest::addColumn<QString>("token"); // empty: none stored
        QTest::addColumn<QString>("cached"); // empty: none stored
        QTest::addColumn<bool>("offline");
        QTest::addColumn<Answer>("me");
        QTest::addColumn<QString>("expected"); // e-mail of the returned user, empty: none
        QTest::addColumn<QStringList>("left"); // keys left in storage
        QTest::addColumn<QString>("storedUser"); // e-mail in auth_user afterwards, empty: none
        QTest::addColumn<bool>("asked"); // whether /auth/me was called

        const QString cached = QStringLiteral(R"({"id":"1","full_name":"Régi","email":"cached@example.hu"})");
        const QString valid = tokenExpiringIn(std::chrono::hours(1));
        const QString expired = tokenExpiringIn(-std::chrono::hours(1));
        const Answer fresh = Answer::json(200, meJson("fresh@example.hu"));
        // Both lists are in ascending order because they are compared with QMap::keys().
        const QStringList all{"access_token", "auth_user", "avatar_image", "device_id", "theme_mode"};
        const QStringList signedOut{"device_id", "theme_mode"};

        // Without a token the leftovers of a session, cached user and avatar, are cleared too, and
        // the backend is not asked. An expired token, the next row, is treated the same way.
        QTest::newRow("no token") << "" << cached << false << fresh << "" << signedOut << "" << false;
        QTest::newRow("expired token") << expired << cached << false << fresh << "" << signedOut << "" << false;
        QTest::newRow("valid token, fresh user")
            << valid << cached << false << fresh << "fresh@example.hu" << all << "fresh@example.hu" << true;
        // auth_user is among the remaining keys although nothing was cached before: the fetched
        // user has been stored.
        QTest::newRow("valid token, nothing cached")
            << valid << "" << false << fresh << "fresh@example.hu" << all << "fresh@example.hu" << true;
        // A token that is not a JWT has no readable expiry, so it is not judged on the device.
        // /auth/me settles it: a user here, a wipe on 401 in the next row.
        QTest::newRow("opaque token: the backend decides") << "opaque-session-token" << cached << false << fresh
                                                           << "fresh@example.hu" << all << "fresh@example.hu" << true;
        QTest::newRow("opaque token rejected")
            << "opaque-session-token" << cached << false << Answer::json(401, "{}") << "" << signedOut << "" << true;
        // Only a whole number counts as an expiry. 1.5 is long past but not an integer, so the
        // token is tried at the backend instead of being dropped.
        QTest::newRow("fractional exp in the past counts as valid")
            << jwt(R"({"exp":1.5})") << cached << false << fresh << "fresh@example.hu" << all << "fresh@example.hu"
            << true;
        QTest::newRow("no network, cached user")
            << valid << cached << true << fresh << "cached@example.hu" << all << "cached@example.hu" << false;
        // No user can be returned, but the token is kept: being offline is no proof against it,
        // and a later start may succeed.
        QTest::newRow("no network, nothing cached")
            << valid << "" << true << fresh << ""
            << QStringList{"access_token", "avatar_image", "device_id", "theme_mode"} << "" << false;
        QTest::newRow("server error keeps the session") << valid << cached << false << Answer::json(500, "{}")
                                                        << "cached@example.hu" << all << "cached@example.hu" << true;
        // The hook wipes storage, and the user read before the call is no session any more.
        QTest::newRow("401 at start") << valid << cached << false << Answer::json(401, "{}") << "" << signedOut << ""
                                      << true;
        QTest::newRow("403 at start keeps the session") << valid << cached << false << Answer::json(403, "{}")
                                                        << "cached@example.hu" << all << "cached@example.hu" << true;
    }
    void currentUserAtStart() {
        QFETCH(QString, token);
        QFETCH(QString, cached);
        QFETCH(bool, offline);
        QFETCH(Answer, me);
        QFETCH(QString, expected);
        QFETCH(QStringList, left);
        QFETCH(QString, storedUser);
        QFETCH(bool, asked);

        Fixture f(sampleDevice(), offline);
        f.store->values = {{"avatar_image", "AAAA"},
                           {"theme_mode", "dark"},
                           {"device_id", "0123456789abcdef0123456789abcdef"}};
        // Empty columns leave the key out of the store, which is a different case from an empty
        // value under the key.
        if (!token.isEmpty()) f.store->values.insert("access_token", token);
        if (!cached.isEmpty()) f.store->values.insert("auth_user", cached);
        f.server.on("GET", "/auth/me", me);

        const std::optional<User> user = await(f.repository().currentUser());

        QCOMPARE(user ? user->email() : QString(), expected);
        // Compares the full set of keys, so a wipe that went too far fails just as one that left
        // something behind.
        QCOMPARE(f.store->values.keys(), left);
        if (storedUser.isEmpty()) {
            QVERIFY(!f.store->values.contains("auth_user"));
        } else {
            const auto stored = ordered_json::parse(f.store->values.value("auth_user").toStdString());
            QCOMPARE(QString::fromStdString(stored.value("email", "")), storedUser);
        }
        QCOMPARE(!f.server.requests().isEmpty(), asked);
        // The call used the stored token unchanged, the opaque one included.
        if (asked) QCOMPARE(f.server.requests().at(0).header("Authorization"), ("Bearer " + token).toUtf8());
    }

    void freshUserIsStoredInItsWrittenForm() {
        Fixture f;
        f.store->values.insert("access_token", tokenExpiringIn(std::chrono::hours(1)));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        const auto user = await(f.repository().currentUser());
        QVERIFY(user);
        QCOMPARE(f.store->values.value("auth_user"), QString::fromStdString(user->toJson().dump()));
    }

    // The cached user is read before the backend is asked, so a wrong member type (1 where a
    // boolean belongs) fails the call without a request. The token is left alone, because the
    // fault lies in the cache and not in the session.
    void brokenCachedUserIsReportedAndNothingIsWiped() {
        Fixture f;
        const QString token = tokenExpiringIn(std::chrono::hours(1));
        f.store->values = {{"access_token", token}, {"auth_user", R"({"email":"a@b.hu","two_factor_enabled":1})"}};
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        const auto error = failureOf(f.repository().currentUser());
        QVERIFY(error && !isApiException(error));
        QCOMPARE(f.store->values.value("access_token"), token);
        QVERIFY(f.server.requests().isEmpty());
    }

    void isExpired_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("nowMicros");
        QTest::addColumn<bool>("expired");
        // The tables give the time in microseconds while `exp` counts seconds, so each time is
        // written as seconds times this factor.
        const qint64 s = 1'000'000;
        const QByteArray p = R"({"exp":1700000000})";
        QTest::newRow("before exp") << jwt(p) << 1'699'999'999 * s << false;
        // The boundary is strict: at exactly 1,700,000,000 seconds the token still holds, and one
        // microsecond later it has expired.
        QTest::newRow("exactly at exp") << jwt(p) << 1'700'000'000 * s << false;
        QTest::newRow("a microsecond after exp") << jwt(p) << 1'700'000'000 * s + 1 << true;
        QTest::newRow("long after exp") << jwt(p) << 1'800'000'000 * s << true;
        // Negative values are accepted as times before 1970: -1 lies one second before the epoch,
        // so at time 0 the token has expired.
        QTest::newRow("negative exp") << jwt(R"({"exp":-1})") << 0 * s << true;
        // This is the largest unsigned 64-bit number, beyond the signed range. Reading it as
        // signed would turn it into -1 and make the token look expired.
        QTest::newRow("huge exp") << jwt(R"({"exp":18446744073709551615})") << 1'800'000'000 * s << false;
        // From here on the payload has no whole-number expiry or cannot be read, and the result is
        // "not expired" even though the time is far ahead. In JSON 1.0 is a floating-point number,
        // so it falls into this group as well.
        QTest::newRow("fractional exp") << jwt(R"({"exp":1.0})") << 1'800'000'000 * s << false;
        QTest::newRow("text exp") << jwt(R"({"exp":"1"})") << 1'800'000'000 * s << false;
        QTest::newRow("boolean exp") << jwt(R"({"exp":true})") << 1'800'000'000 * s << false;
        QTest::newRow("no exp") << jwt(R"({"sub":"7"})") << 1'800'000'000 * s << false;
        QTest::newRow("payload an array") << jwt("[1]") << 1'800'000'000 * s << false;
        QTest::newRow("payload not json") << jwt("exp=1") << 1'800'000'000 * s << false;
        QTest::newRow("payload not utf-8") << jwt("{\"exp\":1,\"n\":\"\xff\"}") << 1'800'000'000 * s << false;
        QTest::newRow("two segments") << "eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjF9" << 1'800'000'000 * s << false;
        // The payload alone would be expired, as exp is 1; the extra segment is what stops the
        // token from being read as a JWT.
        QTest::newRow("four segments") << jwt(R"({"exp":1})") + ".x" << 1'800'000'000 * s << false;
        QTest::newRow("not base64") << "a.e*J.c" << 1'800'000'000 * s << false;
        QTest::newRow("opaque") << "opaque-session-token" << 1'800'000'000 * s << false;
        QTest::newRow("empty") << "" << 1'800'000'000 * s << false;

        // "???" encodes to "Pz8_" in the URL-safe alphabet and "Pz8/" in the standard one.
        const QByteArray alphabet = R"({"exp":1,"n":"???"})";
        const QByteArray url = alphabet.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const QByteArray standard = alphabet.toBase64(QByteArray::OmitTrailingEquals);
        // Guards the sample itself: if it no longer contained the character in which the two
        // alphabets differ, the next two rows would pass without testing anything.
        QVERIFY(url.contains('_') && standard.contains('/'));
        // Expected to be expired on purpose: exp is 1 and the time is 2 seconds, so `true` can
        // only come from a payload that was really decoded. A failed decoding would give `false`.
        QTest::newRow("url-safe alphabet") << QString::fromLatin1("h." + url + ".s") << 2 * s << true;
        QTest::newRow("standard alphabet") << QString::fromLatin1("h." + standard + ".s") << 2 * s << true;
        // `{"exp":10}` has 10 bytes, three groups of three and one left over, so its Base64 form
        // ends in two equals signs. The rows below take both, one or none of them away, or add a
        // third.
        const QByteArray padded = QByteArray(R"({"exp":10})").toBase64(QByteArray::Base64UrlEncoding);
        QVERIFY(padded.endsWith('='));
        QTest::newRow("with padding") << QString::fromLatin1("h." + padded + ".s") << 11 * s << true;
        QTest::newRow("without padding") << QString::fromLatin1("h." + padded.left(padded.indexOf('=')) + ".s")
                                         << 11 * s << true;
        // Padding beyond a whole group is a decoding failure, not a shorter payload.
        const QByteArray whole = QByteArray(R"({"exp":1})").toBase64(QByteArray::Base64UrlEncoding);
        QVERIFY(!whole.endsWith('='));
        QTest::newRow("padding where none belongs") << QString::fromLatin1("h." + whole + "==.s") << 11 * s << false;
        // One of two equals signs is accepted just like none: too little padding is tolerated, too
        // much is not, as the next row shows with three.
        QTest::newRow("padding partly there") << QString::fromLatin1("h." + padded.chopped(1) + ".s") << 11 * s << true;
        QTest::newRow("padding one too many") << QString::fromLatin1("h." + padded + "=.s") << 11 * s << false;
    }
    void isExpired() {
        QFETCH(QString, token);
        QFETCH(qint64, nowMicros);
        QFETCH(bool, expired);
        // The time is passed in, so the result does not depend on the clock of the machine and the
        // boundary can be tested to the microsecond.
        const std::chrono::system_clock::time_point now{std::chrono::microseconds(nowMicros)};
        QCOMPARE(AuthRepository::isExpired(token, now), expired);
    }

    // Sign-out clears the stored session at once and then, without being
    // waited for, ends the session of the token it held at the backend: the
    // list names the current one, which is deleted. Failures change nothing;
    // a refusal is not sent again and wipes no newer session.
    void logoutEndsTheHeldSessionAtTheBackend_data() {
        QTest::addColumn<Answer>("list");
        QTest::addColumn<QStringList>("requests");
        // The id holds a slash to show that it is percent-encoded: sent raw, `s/2` would become
        // two path segments and name another resource. The expected path has `s%2F2`.
        const QByteArray two = R"([{"id":"s1","current":false},{"id":"s/2","current":true}])";
        QTest::newRow("current one deleted")
            << Answer::json(200, two) << QStringList{"GET /auth/sessions", "DELETE /auth/sessions/s%2F2"};
        // The list may also come wrapped in an object under `sessions`, with session_id and
        // is_current as the member names.
        QTest::newRow("marked is_current, under sessions")
            << Answer::json(200, R"({"sessions":[{"session_id":"s9","is_current":true}]})")
            << QStringList{"GET /auth/sessions", "DELETE /auth/sessions/s9"};
        // The text "yes" is not the boolean true, so no entry counts as current and nothing is
        // deleted; ending some other device's session by guesswork would be worse than ending
        // none.
        QTest::newRow("none marked current")
            << Answer::json(200, R"([{"id":"s1","current":"yes"}])") << QStringList{"GET /auth/sessions"};
        QTest::newRow("refused token") << Answer::json(401, R"({"detail":"Lejárt."})")
                                       << QStringList{"GET /auth/sessions"};
        QTest::newRow("backend fails") << Answer::json(500, "{}") << QStringList{"GET /auth/sessions"};
        QTest::newRow("not a list") << Answer::text(200, "ok") << QStringList{"GET /auth/sessions"};
    }
    void logoutEndsTheHeldSessionAtTheBackend() {
        QFETCH(Answer, list);
        QFETCH(QStringList, requests);
        Fixture f;
        f.store->values = fullSession();
        // Changes this row's own copy, before the route is set up. The delay keeps the answer out
        // until the sign-out has returned and the new token is in the store.
        list.delayMs = 150; // the sign-out does not wait for it
        f.server.on("GET", "/auth/sessions", list);
        f.server.on("DELETE", "/auth/sessions/s%2F2", Answer::json(200, R"({"message":"ok"})"));
        f.server.on("DELETE", "/auth/sessions/s9", Answer::json(200, R"({"message":"ok"})"));
        await(f.repository().logout());
        // The session keys are gone while the backend's list is still on its way, so clearing them
        // does not depend on its answer.
        QCOMPARE(f.store->values.keys(), (QStringList{"device_id", "theme_mode"}));
        // Signed in again meanwhile: nothing of the old session's end touches it.
        f.store->values.insert("access_token", "new-token");
        QVERIFY(waitUntil([&] { return f.server.requests().size() == requests.size(); }));
        // Longer than the 150 ms delay, so a retry or another delete would have time to arrive and
        // spoil the comparison below.
        QTest::qWait(300); // nothing more comes: no retry, no second delete
        QCOMPARE(f.requestPaths(), requests);
        // Even a DELETE sent after "new-token" was stored carries the old token: it is held by the
        // sign-out and not read from the store again. Otherwise the new session would be the one
        // to end.
        for (const auto &request : f.server.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer old-token"));
        // Matters most in the row with the 401: a refusal normally wipes the store, but this one
        // concerns the old token and must leave the new session alone.
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("new-token"));
    }

    void logoutWithoutATokenSendsNothing() {
        Fixture f;
        f.store->values = fullSession();
        f.store->values.remove("access_token");
        await(f.repository().logout());
        // Ending the session at the backend is not waited for by logout(), so the test has to give
        // a wrongly sent request time to arrive before it can say there was none.
        QTest::qWait(100);
        QCOMPARE(f.store->values.keys(), (QStringList{"device_id", "theme_mode"}));
        QVERIFY(f.server.requests().isEmpty());
    }

    void cacheUserWritesTheWrittenForm() {
        Fixture f;
        // Avatar and two-factor flag are set so that the stored text covers more than the required
        // members.
        const User user("7", "Kiss Anna", kEmail, QString("cdn.example.hu/a.png"), true);
        await(f.repository().cacheUser(user));
        QCOMPARE(f.store->values.value("auth_user"), QString::fromStdString(user.toJson().dump()));
    }

    void providerBuildsOnTheSharedClientAndStorage() {
        Fixture f;
        AuthRepository &a = f.container->read(authRepositoryProvider);
        // Reading the provider twice must give one repository, so that its users share the same
        // client and storage.
        QCOMPARE(&a, &f.container->read(authRepositoryProvider));
        // Reading the repository has created both dependencies in the same container, which shows
        // it did not build private ones.
        QVERIFY(f.container->contains(apiClientProvider));
        QVERIFY(f.container->contains(tokenStorageProvider));
        QCOMPARE(a.ipAddress(), kIp);
    }

    void secretsStayOutOfTheLog() {
        Fixture f;
        // Token and passwords share the marker SECRET, so one search at the end covers them all.
        // The queue gives one successful and one refused sign-in, because the error path may log
        // differently.
        f.server.enqueue("POST", "/auth/login", Answer::json(200, R"({"access_token":"tok-SECRET-1"})"));
        f.server.enqueue("POST", "/auth/login", Answer::json(401, "{}"));
        f.server.on("GET", "/auth/me", Answer::json(200, meJson()));
        capturedLog.clear();
        // Switches on all logging categories, including those that are silent by default; a secret
        // written to a disabled category would otherwise go unnoticed.
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        qDebug("capture check"); // proves the handler sees debug output
        await(f.repository().login(kEmail, "pw-SECRET-2"));
        const auto error = failureOf(f.repository().login(kEmail, "pw-SECRET-3"));
        // Handler and filter rules apply to the whole process, so they are put back before the
        // checks: a failing QVERIFY returns at once and would leave them in place for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(error);
        // Without this, a handler that received nothing would let the search below pass on an
        // empty log.
        QVERIFY(capturedLog.contains("capture check"));
        const QString all = capturedLog.join('\n');
        QVERIFY(!all.contains("SECRET"));
    }
};

QTEST_GUILESS_MAIN(AuthRepositoryTest)
#include "tst_auth_repository.moc"
