/*
 * Checks how a failed request turns into an ApiException: its message, status code, field errors
 * and two-factor flag. Two table-driven tests send a request through a NetworkFixture against a
 * scripted local server and inspect the exception they catch. Others hand a bare ApiClientError to
 * the conversion, compare the ready-made transport exceptions, and await tasks through guardApi to
 * see that foreign errors keep their type. The expected texts are constants shared by the tables,
 * and each served row starts its own fixture, so rows do not depend on one another.
 */
#include "network_fixture.h"

#include <QtTest>

using Fields = QList<QPair<QString, QString>>;
using OptionalFields = std::optional<Fields>;
// Lets the type travel through the test table as a QVariant. The macro takes a single argument, so
// the type goes in under an alias: spelled out, the comma inside QPair would split it in two. It
// has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OptionalFields)

namespace {

// These texts are compared character for character, so rewording a message in the client means
// changing it here too.
const QString timeoutText = QStringLiteral("Időtúllépés. Ellenőrizd a kapcsolatot.");
const QString certificateText = QStringLiteral("Érvénytelen szervertanúsítvány.");
const QString cancelledText = QStringLiteral("A kérés megszakadt.");
const QString unreachableText = QStringLiteral("Nem sikerült elérni a szervert.");
// The row "401 default detail text is substituted" repeats this text inside its JSON body and must
// change along with it.
const QString unknownText = QStringLiteral("Ismeretlen hiba történt.");
const QString wrongCredentialsText = QStringLiteral("Hibás email vagy jelszó.");

QString describe(const OptionalFields &fields) {
    if (!fields) return QStringLiteral("<none>");
    QStringList parts;
    for (const auto &f : *fields) parts << f.first + QLatin1Char('=') + f.second;
    return QLatin1Char('[') + parts.join(QLatin1Char('|')) + QLatin1Char(']');
}

} // namespace

// QtTest runs the private slots by name and pairs each test with the _data slot of the same name,
// so the two must be renamed together. As the class lives in a .cpp file, the moc output is
// included at the end.
class ApiExceptionTest : public QObject {
    Q_OBJECT

private slots:
    // Every failure reaches the caller through the real client and the
    // repositories' guard: scripted answers of a local server and real
    // transport failures alike.
    void fromClientError_data() {
        // The order and types of these columns must match what the two lambdas below stream into a
        // row.
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode"); // -1: no status
        QTest::addColumn<OptionalFields>("errors");

        const QByteArray json = "application/json";
        // The status is streamed twice: first as what the server sends, then as what the exception
        // must report. Without an errors argument the row expects no list at all, so a row that
        // only needs another content type still has to spell out std::nullopt.
        const auto answer = [&](const char *name, int status, const QByteArray &body, const QString &message,
                                OptionalFields errors = std::nullopt, const QByteArray &type = "application/json") {
            QTest::newRow(name) << Scenario::Answer << status << type << body << message << status << errors;
        };
        // Status 0 and the empty content type and body only fill the columns; the expectations are
        // the message, no status and no field errors.
        const auto transport = [](const char *name, Scenario scenario, const QString &message) {
            QTest::newRow(name) << scenario << 0 << QByteArray() << QByteArray() << message << -1 << OptionalFields();
        };

        // detail
        answer("400 detail text", 400, R"({"detail":"Ez az email cím már foglalt."})",
               QStringLiteral("Ez az email cím már foglalt."));
        // An empty string still counts as a text, so it wins over "message" and the result is
        // empty.
        answer("detail empty text, no fallback", 400, R"({"detail":"","message":"m"})", QString());
        // Each element contributes its msg, one per line; loc and type are ignored.
        answer("422 detail msg objects", 422,
               R"({"detail":[{"loc":["body","email"],"msg":"A","type":"x"},{"msg":"B"}]})", "A\nB");
        answer("detail mixed msg object and text", 422, R"({"detail":[{"msg":"A"},"B"]})", "A\nB");
        // Elements without a usable msg appear as compact JSON. A null msg counts as missing, so
        // that whole object is printed. The line breaks in the raw string are the expected
        // separators, so its continuation lines must not be indented.
        answer("detail other elements", 422, R"({"detail":[3,true,null,{"msg":null,"x":1},{"y":"z"},1.5]})",
               QStringLiteral(R"(3
true
null
{"msg":null,"x":1}
{"y":"z"}
1.5)"));
        answer("detail msg number", 422, R"({"detail":[{"msg":7}]})", "7");
        // With nothing to show in detail, "message" is tried before "error": both are present here
        // and M wins.
        answer("detail empty array falls to message", 400, R"({"detail":[],"message":"M","error":"E"})", "M");
        answer("detail empty array falls to error", 400, R"({"detail":[],"error":"E"})", "E");
        answer("detail empty array falls to default", 400, R"({"detail":[]})", unknownText);
        answer("detail null falls to message", 400, R"({"detail":null,"message":"M"})", "M");
        // A bare number in detail is skipped, whereas a number in "message" is used as text, as
        // the next group shows.
        answer("detail number falls to message", 400, R"({"detail":5,"message":"M"})", "M");
        answer("detail object falls to error", 400, R"({"detail":{"msg":"x"},"error":"E"})", "E");
        // message / error
        answer("message number", 400, R"({"message":42})", "42");
        answer("message fraction", 400, R"({"message":2.5})", "2.5");
        // Only null makes "message" give way to "error"; false, numbers and even an empty text are
        // taken as they are.
        answer("message false", 400, R"({"message":false})", "false");
        answer("message null beside error", 400, R"({"message":null,"error":"E"})", "E");
        answer("message empty text", 400, R"({"message":"","error":"E"})", QString());
        // The member b stays ahead of a, so the body has to be kept in an ordered JSON type; a
        // sorting one would swap them.
        answer("message object", 400, R"({"message":{"b":1,"a":[2]}})", R"({"b":1,"a":[2]})");
        answer("error number", 409, R"({"error":409})", "409");
        answer("error null", 400, R"({"error":null})", unknownText);
        answer("empty object", 400, "{}", unknownText);
        // errors
        answer("errors joined in member order", 422,
               R"({"detail":"Hibás adatok.","errors":{"password":"c","email":["a","b"]}})",
               QStringLiteral("Hibás adatok."), Fields{{"password", "c"}, {"email", "a, b"}});
        // Array elements are joined with a comma and a space, with null written out as a word. An
        // empty array keeps its field with an empty text rather than dropping it.
        answer("errors of other values", 422, R"({"errors":{"n":5,"x":null,"l":[1,"k",null],"e":[]}})", unknownText,
               Fields{{"n", "5"}, {"x", "null"}, {"l", "1, k, null"}, {"e", ""}});
        // An empty object yields a list that is present but empty, while a value that is not an
        // object, as in the next two rows, yields no list.
        answer("errors empty object", 422, R"({"errors":{}})", unknownText, Fields{});
        answer("errors not an object", 422, R"({"message":"M","errors":["a"]})", "M");
        answer("errors text", 422, R"({"message":"M","errors":"a"})", "M");
        // 401 substitution, other statuses
        answer("401 empty object", 401, "{}", wrongCredentialsText);
        answer("401 detail text", 401, R"({"detail":"Lejárt munkamenet."})", QStringLiteral("Lejárt munkamenet."));
        // The substitution goes by the resulting text: a server message equal to the default is
        // replaced just like a missing one.
        answer("401 default detail text is substituted", 401, R"({"detail":"Ismeretlen hiba történt."})",
               wrongCredentialsText);
        answer("401 empty detail text stays", 401, R"({"detail":""})", QString());
        // Without a JSON object to read, a 401 keeps the default text instead of the credentials
        // text.
        answer("401 no body", 401, "", unknownText);
        answer("403 empty object", 403, "{}", unknownText);
        // Qt reports a 407 as a proxy failure; it is still the backend's answer.
        answer("407 detail text", 407, R"({"detail":"Proxy."})", QStringLiteral("Proxy."));
        answer("500 html text body", 500, "<html><body><h1>Internal Server Error</h1></body></html>", unknownText,
               std::nullopt, "text/html; charset=utf-8");
        answer("json text under a text type is not read", 400, R"({"detail":"x"})", unknownText, std::nullopt,
               "text/plain");
        answer("problem+json is read", 400, R"({"detail":"P"})", "P", std::nullopt, "application/problem+json");
        // A body that does not parse, or parses to something other than an object, gives the
        // default message but keeps its status.
        answer("malformed json", 500, R"({"detail":)", unknownText);
        answer("json array body", 400, R"([{"detail":"x"}])", unknownText);
        answer("json text body", 400, R"("detail")", unknownText);
        answer("json null body", 400, "null", unknownText);
        answer("404 no body", 404, "", unknownText, std::nullopt, json);
        // transport
        transport("receive time-out against a stalled server", Scenario::Stall, timeoutText);
        // Even though part of an answer arrived, the result is a plain time-out without a status.
        transport("receive time-out after part of the answer", Scenario::StallPartial, timeoutText);
        transport("connect time-out: handshake never answered", Scenario::TlsSilent, timeoutText);
        transport("self-signed certificate", Scenario::SelfSigned, certificateText);
        transport("cancelled", Scenario::Cancel, cancelledText);
        transport("connection refused", Scenario::Refused, unreachableText);
        transport("name not resolved", Scenario::NoSuchHost, unreachableText);
        // Unlike a refused connection, one that was accepted and then dropped maps to the unknown
        // text, not the unreachable one.
        transport("connection dropped without an answer", Scenario::Drop, unknownText);
    }

    void fromClientError() {
        QFETCH(Scenario, scenario);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        QFETCH(OptionalFields, errors);

        NetworkFixture fx;
        QVERIFY(fx.start());
        TestHttpServer::Answer answer = TestHttpServer::Answer::text(status, body, contentType);
        // Applies to the transport rows, since every answer row names a content type.
        if (contentType.isEmpty()) answer.headers.clear();

        try {
            fx.run(scenario, ApiRequest{"POST", "/auth/login", nlohmann::ordered_json::object(), {{"skipAuth", true}}},
                   answer, true);
            QFAIL("the call succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), message);
            // Turns the -1 marker into an empty optional, so "no status" is compared as such and
            // not as a number.
            QCOMPARE(e.statusCode(), statusCode < 0 ? std::optional<int>() : std::optional<int>(statusCode));
            // The lists are compared in order, so password before email is part of the
            // expectation. QVERIFY2 is used so that describe can print both sides.
            QVERIFY2(e.errors() == errors, qPrintable(describe(e.errors()) + " != " + describe(errors)));
            // what() must carry the message as UTF-8, or the accented letters would not survive
            // the round trip.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // The sign-in of an account with two-factor authentication answers 401 with
    // the flag; only the boolean true sets it, and it never changes the message.
    void twoFactorFlag_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        const QString needed = QStringLiteral("Kétlépcsős hitelesítés szükséges.");
        QTest::newRow("401 flag true")
            << 401 << json << QByteArray(R"({"detail":"Kétlépcsős hitelesítés szükséges.","two_factor_required":true})")
            << true << needed;
        // The flag does not stop the 401 substitution: with no message in the body, the
        // credentials text still appears.
        QTest::newRow("401 flag true without a message")
            << 401 << json << QByteArray(R"({"two_factor_required":true})") << true << wrongCredentialsText;
        // The flag is read from the body whatever the status, not just on a 401.
        QTest::newRow("429 keeps the flag it carries")
            << 429 << json << QByteArray(R"({"detail":"Túl sok.","two_factor_required":true})") << true
            << QStringLiteral("Túl sok.");
        QTest::newRow("flag false") << 401 << json << QByteArray(R"({"detail":"x","two_factor_required":false})")
                                    << false << QStringLiteral("x");
        // Neither the text "true" nor the number 1 is converted to a boolean.
        QTest::newRow("flag as text") << 401 << json << QByteArray(R"({"detail":"x","two_factor_required":"true"})")
                                      << false << QStringLiteral("x");
        QTest::newRow("flag as number") << 401 << json << QByteArray(R"({"detail":"x","two_factor_required":1})")
                                        << false << QStringLiteral("x");
        QTest::newRow("flag absent") << 401 << json << QByteArray(R"({"detail":"x"})") << false << QStringLiteral("x");
        QTest::newRow("flag in a body that is not read as JSON")
            << 401 << QByteArray("text/plain") << QByteArray(R"({"two_factor_required":true})") << false << unknownText;
    }
    void twoFactorFlag() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, flag);
        QFETCH(QString, message);
        NetworkFixture fx;
        QVERIFY(fx.start());
        try {
            fx.run(Scenario::Answer,
                   ApiRequest{"POST", "/auth/login", nlohmann::ordered_json::object(), {{"skipAuth", true}}},
                   TestHttpServer::Answer::text(status, body, contentType), true);
            QFAIL("the call succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.twoFactorRequired(), flag);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.statusCode(), std::optional<int>(status));
        }
        // The shared time-out exception has to report false, whichever flag the row above
        // produced.
        QVERIFY(!ApiException::timeout().twoFactorRequired());
    }

    // The kinds the transport never produces here still map by the table.
    void kindsWithoutAnAnswer_data() {
        QTest::addColumn<ApiClientError::Kind>("kind");
        QTest::addColumn<QString>("message");
        using K = ApiClientError::Kind;
        // All three time-out kinds share one text, so the message does not tell which phase ran
        // out of time.
        QTest::newRow("connect") << K::ConnectTimeout << timeoutText;
        QTest::newRow("send") << K::SendTimeout << timeoutText;
        QTest::newRow("receive") << K::ReceiveTimeout << timeoutText;
        QTest::newRow("certificate") << K::BadCertificate << certificateText;
        QTest::newRow("cancel") << K::Cancelled << cancelledText;
        QTest::newRow("connection") << K::ConnectionError << unreachableText;
        QTest::newRow("unknown") << K::Unknown << unknownText;
        QTest::newRow("bad response without an answer") << K::BadResponse << unknownText;
    }

    void kindsWithoutAnAnswer() {
        QFETCH(ApiClientError::Kind, kind);
        QFETCH(QString, message);
        // No server is involved: the error is built without a response, so there is nothing to
        // take a status or field errors from, even for BadResponse.
        const ApiException e = ApiException::fromClientError(ApiClientError(kind, ApiRequest{}));
        QCOMPARE(e.message(), message);
        QVERIFY(!e.statusCode());
        QVERIFY(!e.errors());
    }

    // A transport failure that still carries an answer keeps its status.
    void unknownKindWithAnAnswer() {
        // The body is still read for this kind: the message comes from "error" and replaces the
        // default text, and 502 is kept.
        ApiResponse response{502, {}, nlohmann::ordered_json::parse(R"({"error":"upstream"})"), {}};
        const ApiException e =
            ApiException::fromClientError(ApiClientError(ApiClientError::Kind::Unknown, ApiRequest{}, response));
        QCOMPARE(e.message(), QStringLiteral("upstream"));
        QCOMPARE(e.statusCode(), std::optional<int>(502));
    }

    void sharedTransportExceptions() {
        QCOMPARE(ApiException::timeout().message(), timeoutText);
        // Equal addresses show that repeated calls hand out the same object, not a fresh copy each
        // time.
        QCOMPARE(&ApiException::timeout(), &ApiException::timeout());
        QVERIFY(!ApiException::timeout().statusCode() && !ApiException::timeout().errors());
        QCOMPARE(ApiException::badCertificate().message(), certificateText);
        QCOMPARE(ApiException::cancelled().message(), cancelledText);
        QCOMPARE(ApiException::connectionFailed().message(), unreachableText);
    }

    // Other errors pass the guard unchanged.
    void guardLetsOtherErrorsThrough() {
        // The unreachable co_return is what makes this lambda a coroutine. Without it the throw
        // would leave the call itself, before guardApi received a task; with it the exception is
        // stored in the task and surfaces when that is awaited.
        auto failing = []() -> QCoro::Task<int> {
            throw std::out_of_range("shape");
            co_return 0;
        };
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, testing_support::await(guardApi(failing())));
        // Covers the guard for a task without a result; an exception escaping from here would fail
        // the test.
        auto fine = []() -> QCoro::Task<void> { co_return; };
        testing_support::await(guardApi(fine()));
    }
};

// Runs with a core application, which supplies the event loop for the network code without needing
// a display.
QTEST_GUILESS_MAIN(ApiExceptionTest)
#include "tst_api_exception.moc"
