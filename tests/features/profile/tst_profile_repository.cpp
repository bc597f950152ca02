// The profile repository through the real API client against a local server:
// what goes on the wire byte for byte, how each answer is read, which failures
// come out as ApiException and which do not.
#include "core/network/api_exception.h"
#include "features/auth/auth_fixture.h"
#include "features/profile/data/profile_repository.h"

using namespace auth_testing;
using nlohmann::ordered_json;
using testing_support::await;
using Answer = TestHttpServer::Answer;

// Lets an Answer be stored in a QVariant, which QTest::addColumn<Answer> and QFETCH(Answer, ...)
// need. The macro specialises a Qt template, so it has to stay at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(TestHttpServer::Answer)

// No "//" inside raw strings in this file: moc reads it as a comment and loses the class.

namespace {

// The tables carry an Op as a plain int and cast it back, so no metatype is declared for it. Two
// of them loop by number from UpdateProfile to RevokeOthers, so the values must stay contiguous
// with those two at the ends. A new operation placed after RevokeOthers would be skipped by those
// loops, and it also needs a case in run and routeOf.
enum class Op {
    UpdateProfile,
    ChangePassword,
    ChangeEmail,
    SetupTwoFactor,
    EnableTwoFactor,
    DisableTwoFactor,
    Sessions,
    RevokeSession,
    RevokeOthers
};

// Runs one operation with arguments a and b and forgets its result.
QCoro::Task<void> run(ProfileRepository &repository, Op op, QString a = {}, QString b = {}) {
    // What a and b mean depends on the operation. For ChangePassword they are the current and the
    // new password; for ChangeEmail a is the current password and b the new address; operations
    // without arguments ignore both. The strings are taken by value, so the coroutine frame keeps
    // its own copies across a suspension, while the repository is held by reference and must
    // outlive the task.
    switch (op) {
    case Op::UpdateProfile: co_await repository.updateProfile(a); break;
    case Op::ChangePassword: co_await repository.changePassword(a, b); break;
    case Op::ChangeEmail: co_await repository.changeEmail(a, b); break;
    case Op::SetupTwoFactor: co_await repository.setupTwoFactor(); break;
    case Op::EnableTwoFactor: co_await repository.enableTwoFactor(a); break;
    case Op::DisableTwoFactor: co_await repository.disableTwoFactor(a); break;
    case Op::Sessions: co_await repository.sessions(); break;
    case Op::RevokeSession: co_await repository.revokeSession(a); break;
    case Op::RevokeOthers: co_await repository.revokeOtherSessions(); break;
    }
}

// Method and path under which a test registers its answer on the server. The path doubles as the
// row name in several tables.
struct Route {
    QByteArray method;
    QByteArray path;
};

// Maps an operation to the route it is expected to call, so tests about answers and failures can
// loop over operations without repeating paths. requestOnTheWire spells its targets out itself and
// does not depend on this table.
Route routeOf(Op op) {
    switch (op) {
    case Op::UpdateProfile: return {"PATCH", "/users/me"};
    case Op::ChangePassword: return {"POST", "/auth/change-password"};
    case Op::ChangeEmail: return {"POST", "/auth/change-email"};
    case Op::SetupTwoFactor: return {"POST", "/auth/2fa/setup"};
    case Op::EnableTwoFactor: return {"POST", "/auth/2fa/enable"};
    case Op::DisableTwoFactor: return {"POST", "/auth/2fa/disable"};
    case Op::Sessions: return {"GET", "/auth/sessions"};
    // The session id is fixed here, so a test that registers this route must run RevokeSession
    // with "abc" as its first argument, or the request goes to a different path.
    case Op::RevokeSession: return {"DELETE", "/auth/sessions/abc"};
    case Op::RevokeOthers: return {"POST", "/auth/sessions/revoke-others"};
    }
    // Not reached for the named values, which all return above; an int outside the enum cast to Op
    // would end here with an empty route.
    return {};
}

// A successful answer each operation can read.
Answer goodAnswer(Op op) {
    // UpdateProfile and SetupTwoFactor fail unless the body is a JSON object, and Sessions reads a
    // list. The rest share the default. EnableTwoFactor does read its body, but an object without
    // recovery_codes counts as an empty list of codes.
    switch (op) {
    case Op::UpdateProfile: return Answer::json(200, meJson());
    case Op::SetupTwoFactor: return Answer::json(200, "{\"secret\":\"S\",\"otpauth_uri\":\"otpauth:x\"}");
    case Op::Sessions: return Answer::json(200, "[]");
    default: return Answer::json(200, R"({"message":"ok"})");
    }
}

// Classifies by rethrowing, since an exception_ptr can't be inspected directly. The pointer must
// not be null, because rethrowing a null one is undefined; callers check it with QVERIFY first.
bool isApiException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Unlike isApiException this accepts a null pointer, which means that the call succeeded, and
// turns it into an error of its own. Another std::exception is rethrown with its text, so a
// failing test says what came instead. The ApiException is returned as a copy and stays usable
// after the handler ends.
ApiException apiExceptionOf(std::exception_ptr error) {
    if (!error) throw std::runtime_error("the call succeeded");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("not an ApiException: ") + e.what());
    }
}

// A fixture that starts signed in. The constructor fills the store before a test can call
// profile(), so the token is in place when the repository is first read from the container. With
// offline set, the base fixture is built for the connection failure rows.
struct ProfileFixture : Fixture {
    ProfileFixture(bool offline = false) : Fixture(sampleDevice(), offline) {
        store->values.insert("access_token", "tok-1");
        store->values.insert("auth_user", QString::fromUtf8(meJson()));
        // Together with access_token and auth_user this is the session data that must be gone
        // after a 401; the test for that compares the keys that are left.
        store->values.insert("avatar_image", "AAAA");
    }
    ProfileRepository &profile() { return container->read(profileRepositoryProvider); }
};

// The micros since the epoch of a session's lastSeen, or -1 when absent.
qint64 lastSeenMicros(const ActiveSession &s) {
    // Takes the raw tick count without a conversion, so expected values have to be in microseconds
    // too. The -1 lets one qint64 column express both a time and its absence; no row uses an
    // instant that would itself give -1.
    return s.lastSeen() ? qint64(s.lastSeen()->time_since_epoch().count()) : -1;
}

} // namespace

// QtTest pairs a slot X with X_data: the data slot builds the table once, then X runs for every
// row. Tests that talk to the server build a new ProfileFixture in the slot body, so requests and
// stored keys don't carry over between rows.
class ProfileRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    // The values streamed into a row must follow the order and types of these columns. The target
    // column holds the path as it appears on the wire, already percent-encoded, and an empty body
    // column stands for a request without a body.
    void requestOnTheWire_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        // Arguments travel untrimmed and unchanged, JSON-escaped.
        QTest::newRow("updateProfile") << int(Op::UpdateProfile) << QString::fromUtf8(" Kovács \"Tündi\" ") << QString()
                                       << QByteArray("PATCH") << QByteArray("/users/me")
                                       << QByteArray("{\"full_name\":\" Kov\xc3\xa1"
                                                     "cs \\\"T\xc3\xbc"
                                                     "ndi\\\" \"}");
        // The expected bytes are split into several literals because a \x escape takes in every
        // hex digit that follows. In "jelszó1" the ó is c3 b3, and without the break the 1 would
        // be read as part of \xb3. The one backslash in the argument becomes two in JSON, hence
        // four in the C++ literal.
        QTest::newRow("changePassword: current first")
            << int(Op::ChangePassword) << QStringLiteral("régi \\ jelszó ") << QStringLiteral(" Új-jelszó1")
            << QByteArray("POST") << QByteArray("/auth/change-password")
            << QByteArray("{\"current_password\":\"r\xc3\xa9"
                          "gi \\\\ jelsz\xc3\xb3"
                          " \",\"new_password\":\" "
                          "\xc3\x9a"
                          "j-jelsz\xc3\xb3"
                          "1\"}");
        // The argument order and the JSON order differ: a is the password and b the address, yet
        // new_email is written first. The body is compared byte for byte, so swapping the keys
        // fails this row. The spaces and capitals of the address must arrive as typed.
        QTest::newRow("changeEmail: new address first")
            << int(Op::ChangeEmail) << QStringLiteral("Jelszo-1") << QStringLiteral(" Uj@Example.HU ")
            << QByteArray("POST") << QByteArray("/auth/change-email")
            << QByteArray(R"({"new_email":" Uj@Example.HU ","current_password":"Jelszo-1"})");
        QTest::newRow("setupTwoFactor: no body") << int(Op::SetupTwoFactor) << QString() << QString()
                                                 << QByteArray("POST") << QByteArray("/auth/2fa/setup") << QByteArray();
        QTest::newRow("enableTwoFactor") << int(Op::EnableTwoFactor) << QStringLiteral(" 123 456 ") << QString()
                                         << QByteArray("POST") << QByteArray("/auth/2fa/enable")
                                         << QByteArray(R"({"code":" 123 456 "})");
        QTest::newRow("disableTwoFactor")
            << int(Op::DisableTwoFactor) << QStringLiteral("ABCD-EFGH") << QString() << QByteArray("POST")
            << QByteArray("/auth/2fa/disable") << QByteArray(R"({"code":"ABCD-EFGH"})");
        QTest::newRow("sessions") << int(Op::Sessions) << QString() << QString() << QByteArray("GET")
                                  << QByteArray("/auth/sessions") << QByteArray();
        // Letters, digits, hyphen and underscore need no escaping and must come out unchanged, so
        // ordinary ids aren't altered by the encoding that the next rows check.
        QTest::newRow("revokeSession: plain id")
            << int(Op::RevokeSession) << QStringLiteral("aZ09-_x") << QString() << QByteArray("DELETE")
            << QByteArray("/auth/sessions/aZ09-_x") << QByteArray();
        // An unescaped slash would split the id into two path segments and address another route;
        // as %2F it remains part of one segment.
        QTest::newRow("revokeSession: slash stays in the segment")
            << int(Op::RevokeSession) << QStringLiteral("a/b") << QString() << QByteArray("DELETE")
            << QByteArray("/auth/sessions/a%2Fb") << QByteArray();
        // Characters that would change the meaning of the URL. A bare ? or # would cut the id off
        // as a query or fragment, and ../ could climb out of /auth/sessions. The dots stay as they
        // are, but with the slash as %2F they don't form a parent segment. The percent sign itself
        // becomes %25, so the id can be decoded without ambiguity.
        QTest::newRow("revokeSession: query, fragment, dots, space, percent")
            << int(Op::RevokeSession) << QStringLiteral("../x?y=1#z %") << QString() << QByteArray("DELETE")
            << QByteArray("/auth/sessions/..%2Fx%3Fy%3D1%23z%20%25") << QByteArray();
        // é is U+00E9, which is C3 A9 in UTF-8; a Latin-1 encoding would give %E9 instead.
        QTest::newRow("revokeSession: non-ASCII as UTF-8")
            << int(Op::RevokeSession) << QStringLiteral("é") << QString() << QByteArray("DELETE")
            << QByteArray("/auth/sessions/%C3%A9") << QByteArray();
        QTest::newRow("revokeOthers: no body") << int(Op::RevokeOthers) << QString() << QString() << QByteArray("POST")
                                               << QByteArray("/auth/sessions/revoke-others") << QByteArray();
    }
    void requestOnTheWire() {
        QFETCH(int, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        ProfileFixture f;
        // The answer is one that the operation can read, so await doesn't throw and the checks
        // below are about the request alone.
        f.server.on(method, target, goodAnswer(Op(op)));

        await(run(f.profile(), Op(op), a, b));

        // Exactly one request also rules out a hidden retry or an extra call. A failing QCOMPARE
        // returns from the slot, so first() isn't reached on an empty list.
        QCOMPARE(f.server.requests().size(), 1);
        const TestHttpServer::Request &sent = f.server.requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.body, body);
        // Never skipping authentication: the stored token travels.
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
        // Without a body the header may be missing or "0", as both mean the same to the server.
        // With a body it must be the number of bytes, not of characters: an é counts as two.
        if (body.isEmpty())
            QVERIFY(sent.header("Content-Length").isEmpty() || sent.header("Content-Length") == "0");
        else
            QCOMPARE(sent.header("Content-Length"), QByteArray::number(body.size()));
    }

    // Operations that read nothing take any successful body.
    void answersThatAreNotReadAreAccepted_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<Answer>("answer");
        // EnableTwoFactor is left out because it reads recovery codes from its body; the
        // recoveryCodes tests cover it.
        for (const Op op :
             {Op::ChangePassword, Op::ChangeEmail, Op::DisableTwoFactor, Op::RevokeSession, Op::RevokeOthers}) {
            // A named copy is needed because routeOf returns a temporary; a constData() pointer
            // kept from it would dangle by the time the addRow calls use it.
            const QByteArray name = routeOf(op).path;
            QTest::addRow("%s empty", name.constData()) << int(op) << Answer::text(200, "");
            QTest::addRow("%s text", name.constData()) << int(op) << Answer::text(200, "OK");
            QTest::addRow("%s array", name.constData()) << int(op) << Answer::json(200, "[1,2]");
            QTest::addRow("%s 204", name.constData()) << int(op) << Answer::text(204, "");
        }
    }
    void answersThatAreNotReadAreAccepted() {
        QFETCH(int, op);
        QFETCH(Answer, answer);
        ProfileFixture f;
        const Route route = routeOf(Op(op));
        f.server.on(route.method, route.path, answer);
        // "abc" has to match the id in routeOf's RevokeSession path. For the other operations the
        // values don't matter here, since the request body isn't checked.
        await(run(f.profile(), Op(op), QStringLiteral("abc"), QStringLiteral("x")));
        QCOMPARE(f.server.requests().size(), 1);
    }

    // The rows fix an order of lookup: a bare array is the list itself, an object is searched for
    // sessions and then items, and null counts as absent. A body that is neither array nor object,
    // or that isn't JSON at all, gives an empty list rather than an error.
    void sessionsResponseShapes_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty array") << Answer::json(200, "[]") << QStringList{};
        QTest::newRow("object without sessions or items") << Answer::json(200, R"({"total":3})") << QStringList{};
        QTest::newRow("plain text") << Answer::text(200, "nincs") << QStringList{};
        QTest::newRow("empty body") << Answer::text(200, "") << QStringList{};
        QTest::newRow("JSON number") << Answer::json(200, "42") << QStringList{};
        QTest::newRow("JSON null") << Answer::json(200, "null") << QStringList{};
        // The order of the backend is kept and repeated ids are not merged: b, a, b comes back as
        // three sessions.
        QTest::newRow("bare array in order")
            << Answer::json(200, R"([{"id":"b"},{"id":"a"},{"id":"b"}])") << QStringList{"b", "a", "b"};
        QTest::newRow("only items") << Answer::json(200, R"({"items":[{"id":"i1"},{"id":"i2"}]})")
                                    << QStringList{"i1", "i2"};
        QTest::newRow("sessions before items")
            << Answer::json(200, R"({"items":[{"id":"i"}],"sessions":[{"id":"s"}]})") << QStringList{"s"};
        // An empty array is still a value, so the search stops at sessions and the entry under
        // items is ignored. Only null or a missing key moves on, as the next row shows.
        QTest::newRow("empty sessions still win")
            << Answer::json(200, R"({"sessions":[],"items":[{"id":"i"}]})") << QStringList{};
        QTest::newRow("null sessions fall through to items")
            << Answer::json(200, R"({"sessions":null,"items":[{"id":"i"}]})") << QStringList{"i"};
        QTest::newRow("both null") << Answer::json(200, R"({"sessions":null,"items":null})") << QStringList{};
        // Elements that aren't objects are dropped one by one and leave their neighbours intact.
        // This differs from an object with a badly typed flag, which fails the whole list in
        // sessionsOfTheWrongShapeFail.
        QTest::newRow("non-objects skipped")
            << Answer::json(200, R"([1,{"id":"x"},"text",null,[],{"id":"y"},true])") << QStringList{"x", "y"};
    }
    void sessionsResponseShapes() {
        QFETCH(Answer, answer);
        QFETCH(QStringList, ids);
        ProfileFixture f;
        f.server.on("GET", "/auth/sessions", answer);
        const QList<ActiveSession> sessions = await(f.profile().sessions());
        QStringList got;
        for (const ActiveSession &s : sessions) got << s.id();
        // Comparing the id lists checks number, order and duplicates in one step.
        QCOMPARE(got, ids);
    }

    // An answer of the wrong shape fails the whole list, and not as ApiException.
    void sessionsOfTheWrongShapeFail_data() {
        QTest::addColumn<QByteArray>("body");
        // A non-null sessions of the wrong type is an error at once; the usable items next to it
        // isn't tried as a fallback.
        QTest::newRow("sessions a text") << QByteArray(R"({"sessions":"x","items":[]})");
        QTest::newRow("sessions an object") << QByteArray(R"({"sessions":{"id":"a"}})");
        QTest::newRow("items a number") << QByteArray(R"({"items":3})");
        // The first entry is fine and the second is not, and still no partial list is returned.
        // The number 1 isn't accepted as true.
        QTest::newRow("is_current the number 1")
            << QByteArray(R"([{"id":"a","current":true},{"id":"b","is_current":1}])");
        QTest::newRow("current a text") << QByteArray(R"([{"id":"a","current":"true"}])");
        // current is present and not null, so it is the key that gets read, and its 0 is not a
        // boolean. The valid is_current after it doesn't rescue the entry.
        QTest::newRow("current 0 before a good is_current") << QByteArray(R"([{"current":0,"is_current":false}])");
        QTest::newRow("inside items") << QByteArray(R"({"items":[{"is_current":"no"}]})");
    }
    void sessionsOfTheWrongShapeFail() {
        QFETCH(QByteArray, body);
        ProfileFixture f;
        f.server.on("GET", "/auth/sessions", Answer::json(200, body));
        const std::exception_ptr error = failureOf(f.profile().sessions());
        // Must come before the two checks below, which rethrow the pointer; a null one means that
        // the call unexpectedly succeeded.
        QVERIFY(error);
        QVERIFY(!isApiException(error));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(error));
    }

    // Feeds single JSON objects to ActiveSession::fromJson without a server. For each property the
    // rows fix which key is preferred, that null counts as a missing key, that an empty text or
    // false counts as a value, and what is shown when nothing is found.
    void activeSessionReader_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<qint64>("lastSeen"); // micros since the epoch, -1 absent
        QTest::addColumn<bool>("current");

        const QString unknown = QStringLiteral("Ismeretlen eszköz");
        const QString dash = QStringLiteral("\u2014");
        // Seconds times 1000000 gives microseconds, the unit of lastSeenMicros. The LL suffix
        // makes the product 64 bits wide; at about 1.7e15 it wouldn't fit in 32.
        const qint64 may1 = 1714557600LL * 1000000; // 2024-05-01T10:00:00Z

        QTest::newRow("empty object") << QByteArray("{}") << "" << unknown << "unknown" << dash << qint64(-1) << false;
        // Two rules at once: a numeric id becomes its text, 7 to "7", and the platform is
        // lower-cased, macOS to macos, whichever key it came from.
        QTest::newRow("session_id 7 and os macOS") << QByteArray(R"({"session_id":7,"os":"macOS"})") << "7" << unknown
                                                   << "macos" << dash << qint64(-1) << false;
        QTest::newRow("the devserver's own form")
            << QByteArray(R"({"id":"s-1","device":"ThinkPad X1","platform":"linux","os_version":"12",)"
                          R"("ip_address":"203.0.113.7","last_seen":"2024-05-01T10:00:00.000000Z","current":true})")
            << "s-1"
            << "ThinkPad X1"
            << "linux"
            << "203.0.113.7" << may1 << true;
        QTest::newRow("null device falls back to model")
            << QByteArray(R"({"device":null,"model":"MacBookPro18,3"})") << ""
            << "MacBookPro18,3"
            << "unknown" << dash << qint64(-1) << false;
        // The counterpart of the row above: "" is not null, so it is kept and neither model nor
        // the default text replaces it.
        QTest::newRow("empty device text wins") << QByteArray(R"({"device":"","model":"M"})") << ""
                                                << ""
                                                << "unknown" << dash << qint64(-1) << false;
        QTest::newRow("device_name, then user_agent")
            << QByteArray(R"({"device_name":null,"user_agent":"curl/8"})") << ""
            << "curl/8"
            << "unknown" << dash << qint64(-1) << false;
        // session_id comes first in the document but id is still chosen, so the preference lies in
        // the reader and not in the order of the keys.
        QTest::newRow("id before session_id") << QByteArray(R"({"session_id":"b","id":"a"})") << "a" << unknown
                                              << "unknown" << dash << qint64(-1) << false;
        QTest::newRow("null id uses session_id") << QByteArray(R"({"id":null,"session_id":"b"})") << "b" << unknown
                                                 << "unknown" << dash << qint64(-1) << false;
        // Scalars that aren't strings are turned into text instead of failing: -12 to "-12", true
        // to "true". The boolean flags are stricter and accept no other type.
        QTest::newRow("text forms of numbers and booleans")
            << QByteArray(R"({"id":-12,"device":true,"platform":false,"ip":127})") << "-12"
            << "true"
            << "false"
            << "127" << qint64(-1) << false;
        QTest::newRow("platform upper case, ip_address before ip")
            << QByteArray(R"({"platform":"Windows","os":"linux","ip":"10.0.0.1","ip_address":"::1"})") << "" << unknown
            << "windows"
            << "::1" << qint64(-1) << false;
        QTest::newRow("null platform uses os")
            << QByteArray(R"({"platform":null,"os":"iOS"})") << "" << unknown << "ios" << dash << qint64(-1) << false;
        QTest::newRow("empty ip text wins")
            << QByteArray(R"({"ip_address":"","ip":"1.2.3.4"})") << "" << unknown << "unknown"
            << "" << qint64(-1) << false;
        // This row and the next state the same instant in different units: 1714557600 seconds and
        // 1714557600000 milliseconds must both end as 1714557600000000 microseconds.
        QTest::newRow("last_active in seconds")
            << QByteArray(R"({"last_active":1714557600})") << "" << unknown << "unknown" << dash << may1 << false;
        QTest::newRow("updated_at in milliseconds")
            << QByteArray(R"({"updated_at":1714557600000})") << "" << unknown << "unknown" << dash << may1 << false;
        QTest::newRow("null last_seen uses the next key")
            << QByteArray(R"({"last_seen":null,"last_active":"2024-05-01T10:00:00Z"})") << "" << unknown << "unknown"
            << dash << may1 << false;
        // The key is chosen by being present and not null, before its text is parsed. When parsing
        // then fails the time is absent, and the good last_active is not consulted.
        QTest::newRow("unreadable last_seen is absent, not the next key")
            << QByteArray(R"({"last_seen":"tegnap","last_active":1714557600})") << "" << unknown << "unknown" << dash
            << qint64(-1) << false;
        // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number and too big for a
        // signed one. It must lead to an absent time, not to a wrapped date or an exception.
        QTest::newRow("date beyond range is absent") << QByteArray(R"({"last_seen":18446744073709551615})") << ""
                                                     << unknown << "unknown" << dash << qint64(-1) << false;
        QTest::newRow("null current uses is_current") << QByteArray(R"({"current":null,"is_current":true})") << ""
                                                      << unknown << "unknown" << dash << qint64(-1) << true;
        // false is a value like any other, so is_current isn't read; a reader that tested for
        // truth instead of presence would return true here.
        QTest::newRow("current false wins over is_current")
            << QByteArray(R"({"current":false,"is_current":true})") << "" << unknown << "unknown" << dash << qint64(-1)
            << false;
    }
    void activeSessionReader() {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, device);
        QFETCH(QString, platform);
        QFETCH(QString, ip);
        QFETCH(qint64, lastSeen);
        QFETCH(bool, current);
        const ActiveSession s = ActiveSession::fromJson(ordered_json::parse(json.constData()));
        QCOMPARE(s.id(), id);
        QCOMPARE(s.deviceName(), device);
        QCOMPARE(s.platform(), platform);
        QCOMPARE(s.ipAddress(), ip);
        QCOMPARE(lastSeenMicros(s), lastSeen);
        QCOMPARE(s.isCurrent(), current);
    }

    // A number written as 2e3 is parsed as floating point and keeps a decimal part in its text,
    // "2000.0", whereas the integer 127 in the table above gives plain "127".
    void fractionalNumbersHaveATextForm() {
        const ActiveSession s = ActiveSession::fromJson(ordered_json::parse(R"({"id":1.5,"ip":2e3})"));
        QCOMPARE(s.id(), QStringLiteral("1.5"));
        QCOMPARE(s.ipAddress(), QStringLiteral("2000.0"));
    }

    void setupTwoFactorReadsItsAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("uri");
        // The literal is broken between the two slashes of the URI so that they don't stand side
        // by side in the source, for the moc reason given at the top. The compiler joins the
        // pieces, and the body contains the complete otpauth URI.
        QTest::newRow("devserver form") << QByteArray("{\"secret\":\"JBSWY3DP\",\"otpauth_uri\":\"otpauth:/"
                                                      "/totp/V?s=1\"}")
                                        << "JBSWY3DP"
                                        << "otpauth://totp/V?s=1";
        QTest::newRow("only key and uri") << QByteArray("{\"key\":\"K\",\"uri\":\"otpauth:/"
                                                        "/u\"}")
                                          << "K"
                                          << "otpauth://u";
        QTest::newRow("empty object") << QByteArray("{}") << ""
                                      << "";
        // Null is passed over for both properties: secret falls back to key, and otpauth_uri to
        // the spelling otpauthUri.
        QTest::newRow("nulls fall through")
            << QByteArray(R"({"secret":null,"key":"K","otpauth_uri":null,"otpauthUri":"C"})") << "K"
            << "C";
        // key and uri stand first in the document, yet secret and otpauth_uri are preferred.
        QTest::newRow("first key wins") << QByteArray(R"({"key":"K","secret":"S","uri":"U","otpauth_uri":"O"})") << "S"
                                        << "O";
        // As with sessions, an empty text counts as present and blocks the fallback keys.
        QTest::newRow("empty texts win") << QByteArray(R"({"secret":"","key":"K","otpauth_uri":"","uri":"U"})") << ""
                                         << "";
        QTest::newRow("text forms") << QByteArray(R"({"secret":123456,"uri":true})") << "123456"
                                    << "true";
    }
    void setupTwoFactorReadsItsAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(QString, secret);
        QFETCH(QString, uri);
        ProfileFixture f;
        f.server.on("POST", "/auth/2fa/setup", Answer::json(200, body));
        const TwoFactorSetup setup = await(f.profile().setupTwoFactor());
        QCOMPARE(setup.secret(), secret);
        QCOMPARE(setup.otpauthUri(), uri);
    }

    // updateProfile and setupTwoFactor need an object; anything else fails, not as ApiException.
    void answersThatMustBeObjects_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<Answer>("answer");
        for (const Op op : {Op::UpdateProfile, Op::SetupTwoFactor}) {
            const QByteArray name = routeOf(op).path;
            // The array holds an object that would be readable by itself; it must not be
            // unwrapped.
            QTest::addRow("%s array", name.constData()) << int(op) << Answer::json(200, R"([{"secret":"S"}])");
            QTest::addRow("%s text", name.constData()) << int(op) << Answer::text(200, "ok");
            QTest::addRow("%s empty", name.constData()) << int(op) << Answer::text(200, "");
            QTest::addRow("%s null", name.constData()) << int(op) << Answer::json(200, "null");
        }
        // The body is an object, but a numeric full_name is rejected with the same JsonTypeError.
        // Names aren't turned into text the way the session fields are.
        QTest::newRow("user with a number as name")
            << int(Op::UpdateProfile) << Answer::json(200, R"({"email":"a@b.hu","full_name":5})");
    }
    void answersThatMustBeObjects() {
        QFETCH(int, op);
        QFETCH(Answer, answer);
        ProfileFixture f;
        const Route route = routeOf(Op(op));
        f.server.on(route.method, route.path, answer);
        // b is left at its default because neither operation uses it; SetupTwoFactor ignores the
        // name as well.
        const std::exception_ptr error = failureOf(run(f.profile(), Op(op), QStringLiteral("Név")));
        QVERIFY(error);
        QVERIFY(!isApiException(error));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(error));
    }

    void updateProfileReturnsTheBackendsRecord() {
        ProfileFixture f;
        // The backend decides the stored name (here it trimmed it).
        f.server.on("PATCH", "/users/me",
                    Answer::json(200, R"({"id":7,"full_name":"Kiss Panna","email":"anna@example.hu",)"
                                      R"("two_factor_enabled":true,"created_at":"2024-05-01T10:00:00Z"})"));
        // The name is sent with spaces around it and comes back without them, so the result must
        // be built from the answer and not from the argument. The numeric id 7 is read as the text
        // "7".
        const User user = await(f.profile().updateProfile(QStringLiteral(" Kiss Panna ")));
        QCOMPARE(user.id(), QStringLiteral("7"));
        QCOMPARE(user.fullName(), QStringLiteral("Kiss Panna"));
        QVERIFY(user.twoFactorEnabled());
        QVERIFY(user.createdAt());
    }

    // A missing or null recovery_codes, and a body that isn't an object, all mean no codes and no
    // error, so enabling still succeeds. Elements are converted to text and keep their order.
    void recoveryCodes_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("devserver form") << Answer::json(200, R"({"message":"ok","two_factor_enabled":true,)"
                                                             R"("recovery_codes":["a1b2-c3d4","e5f6-a7b8"]})")
                                        << QStringList{"a1b2-c3d4", "e5f6-a7b8"};
        QTest::newRow("empty body") << Answer::text(200, "") << QStringList{};
        QTest::newRow("empty object") << Answer::json(200, "{}") << QStringList{};
        QTest::newRow("null codes") << Answer::json(200, R"({"recovery_codes":null})") << QStringList{};
        QTest::newRow("empty list") << Answer::json(200, R"({"recovery_codes":[]})") << QStringList{};
        QTest::newRow("numbers as digits")
            << Answer::json(200, R"({"recovery_codes":[12345678,42,0]})") << QStringList{"12345678", "42", "0"};
        QTest::newRow("mixed, in order") << Answer::json(200, R"({"recovery_codes":["x",7,true]})")
                                         << QStringList{"x", "7", "true"};
        // The array has to be under recovery_codes; a bare one isn't taken as the list, unlike the
        // answer of sessions().
        QTest::newRow("an array body is not an object") << Answer::json(200, R"(["a","b"])") << QStringList{};
        QTest::newRow("text body") << Answer::text(200, "a b c") << QStringList{};
    }
    void recoveryCodes() {
        QFETCH(Answer, answer);
        QFETCH(QStringList, codes);
        ProfileFixture f;
        f.server.on("POST", "/auth/2fa/enable", answer);
        QCOMPARE(await(f.profile().enableTwoFactor(QStringLiteral("123456"))), codes);
    }

    // Absent is tolerated but malformed is not: once recovery_codes holds something other than
    // null or an array, the call fails instead of returning an empty list that would hide the
    // codes.
    void recoveryCodesOfTheWrongShapeFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a text") << QByteArray(R"({"recovery_codes":"a1b2 c3d4"})");
        QTest::newRow("an object") << QByteArray(R"({"recovery_codes":{"0":"a"}})");
        QTest::newRow("a number") << QByteArray(R"({"recovery_codes":12})");
    }
    void recoveryCodesOfTheWrongShapeFail() {
        QFETCH(QByteArray, body);
        ProfileFixture f;
        f.server.on("POST", "/auth/2fa/enable", Answer::json(200, body));
        const std::exception_ptr error = failureOf(f.profile().enableTwoFactor(QStringLiteral("123456")));
        QVERIFY(error);
        QVERIFY(!isApiException(error));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(error));
    }

    // A 401 on any operation: the hook has wiped the session before the caller
    // sees the ApiException; machine-level keys stay.
    void unauthorisedIsAnApiExceptionAfterTheWipe_data() {
        QTest::addColumn<int>("op");
        // The path goes in as an argument of "%s" and not as the format itself. The temporary
        // Route lives until the end of the full expression, so the pointer is valid while addRow
        // formats the name.
        for (int op = int(Op::UpdateProfile); op <= int(Op::RevokeOthers); ++op)
            QTest::addRow("%s", routeOf(Op(op)).path.constData()) << op;
    }
    void unauthorisedIsAnApiExceptionAfterTheWipe() {
        QFETCH(int, op);
        ProfileFixture f;
        // These two stand beside the three session keys from the fixture, so the test can tell a
        // wipe of the session from a wipe of the entire store.
        f.store->values.insert("device_id", "0123456789abcdef0123456789abcdef");
        f.store->values.insert("theme_mode", "dark");
        const Route route = routeOf(Op(op));
        f.server.on(route.method, route.path, Answer::json(401, R"({"detail":"Lejárt munkamenet."})"));
        QStringList keysWhenFailed;
        // Takes a snapshot of the keys at the moment the exception reaches the calling coroutine.
        // Looking at the store only after failureOf returned could miss a wipe that finished too
        // late. The lambda captures by reference and is a coroutine, so it is kept in a named
        // variable that outlives the task.
        const auto observe = [&]() -> QCoro::Task<void> {
            try {
                co_await run(f.profile(), Op(op), QStringLiteral("abc"), QStringLiteral("x"));
            } catch (...) {
                keysWhenFailed = f.store->values.keys();
                // Passes the same exception on, so that failureOf receives it and the message and
                // status can be checked.
                throw;
            }
        };
        const ApiException e = apiExceptionOf(failureOf(observe()));
        QCOMPARE(e.message(), QStringLiteral("Lejárt munkamenet."));
        QCOMPARE(e.statusCode(), std::optional<int>(401));
        // The exact list shows both halves: access_token, auth_user and avatar_image are gone, the
        // other two remain. The extra parentheses keep the preprocessor from splitting the macro
        // argument at the comma inside the braces.
        QCOMPARE(keysWhenFailed, (QStringList{"device_id", "theme_mode"}));
    }

    // Every operation gets one row for an error status and one for a missing connection, so none
    // can handle failures in its own way. The expected message is the detail of the backend in the
    // first case and the fixed connection text in the second.
    void backendAndTransportFailures_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // 0: none
        for (int op = int(Op::UpdateProfile); op <= int(Op::RevokeOthers); ++op) {
            const QByteArray name = routeOf(Op(op)).path;
            QTest::addRow("%s 400", name.constData())
                << op << false << Answer::json(400, R"({"detail":"Hibás jelenlegi jelszó."})")
                << "Hibás jelenlegi jelszó." << 400;
            // The default Answer only fills the column; the expected outcome is the connection
            // message with no status code.
            QTest::addRow("%s offline", name.constData())
                << op << true << Answer() << ApiException::connectionFailedMessage() << 0;
        }
        QTest::newRow("404 session") << int(Op::RevokeSession) << false
                                     << Answer::json(404, R"({"detail":"A munkamenet nem található."})")
                                     << "A munkamenet nem található." << 404;
    }
    void backendAndTransportFailures() {
        QFETCH(int, op);
        QFETCH(bool, offline);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(int, status);
        ProfileFixture f(offline);
        const Route route = routeOf(Op(op));
        f.server.on(route.method, route.path, answer);
        const ApiException e =
            apiExceptionOf(failureOf(run(f.profile(), Op(op), QStringLiteral("abc"), QStringLiteral("x"))));
        QCOMPARE(e.message(), message);
        // Turns the 0 of the table into an empty optional: a connection failure has no HTTP
        // status, and the exception must say so instead of reporting a number.
        QCOMPARE(e.statusCode(), status ? std::optional<int>(status) : std::nullopt);
        // Not a 401: the session stays.
        QCOMPARE(f.store->values.value("access_token"), QStringLiteral("tok-1"));
    }
};

QTEST_MAIN(ProfileRepositoryTest)
#include "tst_profile_repository.moc"
