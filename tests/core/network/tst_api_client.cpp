/*
 * Runs the real API client against local servers and checks the bytes it sends, how it decodes
 * answers, which kind of failure a broken exchange ends in, and when a 401 removes the stored
 * session. NetworkFixture holds the servers, the storage in memory and the device record; init()
 * replaces it before each row, so requests and storage start empty. Tests with one request go
 * through call() or fx->failure(), which queue one answer and make a new client. Tests with
 * several requests on one client create it with fx->client() and register standing answers with
 * on(). Two small socket servers cover what the HTTP test server cannot show.
 */
#include "core/device/device_providers.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "network_fixture.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using nlohmann::ordered_json;
using testing_support::await;
using Kind = ApiClientError::Kind;
// Needed for the "kind" column of the data tables, whose values QTest stores as meta-types.
Q_DECLARE_METATYPE(ApiClientError::Kind)

namespace {

// Keeps every byte that reaches it and answers each request with 200 and an
// empty object: for header values the test server would trim.
class RawCaptureServer : public QObject {
public:
    QTcpServer server;
    // Collects across connections and is not cleared after an answer, so one server object fits
    // one request.
    QByteArray received;

    // The handler is connected before listening starts, so no connection can slip past it. False
    // means that listening failed.
    bool start() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    received += s->readAll();
                    // The blank line ends the headers. A body is not waited for, so this answers
                    // requests without one, such as the GET it is used for.
                    if (received.contains("\r\n\r\n")) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                 "Connection: close\r\n\r\n{}");
                        // Closes after the bytes written above have gone out; abort() would throw
                        // them away.
                        s->disconnectFromHost();
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    // Valid after start(), as the system picks the port when listening begins.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
};

// Accepts connections and never answers: either reads everything that comes
// in, or reads nothing at all (the sender's buffers fill up and stay full).
class SilentServer : public QObject {
public:
    QTcpServer server;
    // Looked at when a connection arrives, so it has to be set before the client connects.
    bool reads = true;
    qint64 received = 0;
    // For checking that a connection was made at all. The sockets remain children of the server,
    // which deletes them.
    QList<QTcpSocket *> sockets;

    bool start() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                sockets.append(s);
                // Not connecting readyRead would not do: without a limit QTcpSocket goes on
                // reading into its own buffer, and the sender would get rid of its whole body.
                if (!reads) {
                    s->setReadBufferSize(1); // the kernel's window closes once its buffer is full
                    continue;
                }
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll().size(); });
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
};

// The entries that make up a session. A rejected token removes these three, while theme_mode and
// device_id from fillStore() have to survive.
QStringList sessionKeys() { return {"access_token", "auth_user", "avatar_image"}; }

// Replaces the whole content of the store. The default token is the one that transportFailures()
// expects after "Bearer ".
void fillStore(MemorySecureStore &store, const QString &token = QStringLiteral("tok.en.sig")) {
    store.values = {{"access_token", token},
                    {"auth_user", R"({"id":"u1"})"},
                    {"avatar_image", "AA=="},
                    {"theme_mode", "dark"},
                    {"device_id", "0123456789abcdef0123456789abcdef"}};
}

} // namespace

class ApiClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NetworkFixture> fx;

    // For requests that succeed: a status outside 2xx is thrown as ApiClientError. The client is
    // made inside run(), so a device record or token has to be set in the fixture before this
    // call.
    ApiResponse call(ApiRequest request,
                     const TestHttpServer::Answer &answer = TestHttpServer::Answer::json(200, "{}")) {
        return fx->run(Scenario::Answer, std::move(request), answer);
    }

private slots:
    void init() {
        fx = std::make_unique<NetworkFixture>();
        // Starts the plain server alone; the https server is started by the tests and scenarios
        // that use it.
        QVERIFY(fx->start());
    }
    void cleanup() { fx.reset(); }

    void deviceHeaders_data() {
        QTest::addColumn<DeviceRecord>("device");
        QTest::addColumn<QByteArrayList>("expected"); // platform, model, os, app, id
        QTest::newRow("full record") << DeviceRecord{{"platform", "macos"},
                                                     {"model", "MacBookPro18,3"},
                                                     {"os_version", "macOS 14.4"},
                                                     {"app_version", "1.2.3+45"},
                                                     {"device_id", "0123456789abcdef0123456789abcdef"}}
                                     << QByteArrayList{"macos", "MacBookPro18,3", "macOS 14.4", "1.2.3+45",
                                                       "0123456789abcdef0123456789abcdef"};
        // A missing value goes out as "unknown"; the header itself is not left out.
        QTest::newRow("empty record") << DeviceRecord{}
                                      << QByteArrayList{"unknown", "unknown", "unknown", "unknown", "unknown"};
        QTest::newRow("some keys missing") << DeviceRecord{{"model", "Mac14,2"}, {"device_id", "ff"}}
                                           << QByteArrayList{"unknown", "Mac14,2", "unknown", "unknown", "ff"};
    }

    void deviceHeaders() {
        QFETCH(DeviceRecord, device);
        QFETCH(QByteArrayList, expected);
        // The record is handed over when the client is created, so it has to be replaced before
        // call().
        fx->device = device;
        call(ApiRequest{"GET", "/auth/me"});
        QCOMPARE(fx->server.requests().size(), 1);
        const auto &r = fx->server.requests().first();
        // In the order of the "expected" column, because both lists are walked with the same
        // index.
        const QByteArrayList names{"X-Device-Platform", "X-Device-Model", "X-OS-Version", "X-App-Version",
                                   "X-Device-Id"};
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(r.hasHeader(names[i]), names[i].constData());
            QCOMPARE(r.header(names[i]), expected[i]);
        }
        // Sent with a GET too, which has no body.
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }

    // The body goes out as its compact JSON, members in their order, UTF-8.
    void jsonBodyByteForByte_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("expected");
        // The members are not in alphabetical order, the password has blanks at both ends and 2.5
        // is a fraction, so sorting, trimming or rounding would each change the bytes.
        QTest::newRow("post")
            << QByteArray("POST")
            << QByteArray(
                   R"({"email":"kiss.adam@pelda.hu","password":" jelszó ","full_name":"Kiss Ádám","device":{"platform":"macos","z":1,"a":2.5}})");
        QTest::newRow("patch") << QByteArray("PATCH") << QByteArray(R"({"full_name":"Kiss Ádám"})");
    }

    void jsonBodyByteForByte() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, expected);
        // The expected text is also the source: it is parsed into a value that keeps the member
        // order, and the client has to write it back byte for byte.
        const ordered_json body = ordered_json::parse(expected.toStdString());
        auto api = fx->client(fx->server.url());
        fx->server.on(method, "/x", TestHttpServer::Answer::json(200, "{}"));
        auto task = method == "POST" ? api->post("/x", body) : api->patch("/x", body);
        await(std::move(task));
        const auto &r = fx->server.requests().first();
        QCOMPARE(r.method, method);
        QCOMPARE(r.body, expected);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        // The length counts UTF-8 bytes, not characters. {"full_name":"Kiss Ádám"} has 25
        // characters but 27 bytes, as Á and á take two each.
        QCOMPARE(r.header("Content-Length"), QByteArray::number(expected.size()));
    }

    void pathsAreAppendedToTheBase() {
        // The base ends in a slash and the paths begin with one; the request must still have a
        // single slash between them.
        auto api = fx->client(QUrl(fx->server.url().toString() + "/"));
        // %2F has to arrive as written. Decoded, it would turn the one segment a%2Fb into the two
        // segments a/b, which is another resource.
        fx->server.on("DELETE", "/auth/sessions/a%2Fb", TestHttpServer::Answer::json(204, ""));
        fx->server.on("GET", "/auth/sessions", TestHttpServer::Answer::json(200, "[]"));
        const ApiResponse deleted = await(api->del("/auth/sessions/a%2Fb"));
        QCOMPARE(deleted.status, 204);
        // An answer without a body gives a JSON null, so data can be read without asking first
        // whether a body came.
        QVERIFY(deleted.data.is_null());
        // The query is part of the path string. The server finds the answer without it, and the
        // target below shows that it was sent.
        await(api->get("/auth/sessions?x=1"));
        QCOMPARE(fx->server.requests().at(0).method, QByteArray("DELETE"));
        QCOMPARE(fx->server.requests().at(0).target, QByteArray("/auth/sessions/a%2Fb"));
        QVERIFY(fx->server.requests().at(0).body.isEmpty());
        QCOMPARE(fx->server.requests().at(1).target, QByteArray("/auth/sessions?x=1"));
    }

    // The expected value is the dump of the decoded data. A body kept as text therefore appears as
    // a quoted JSON string, and one that was parsed appears as JSON.
    void decodingFollowsTheContentType_data() {
        QTest::addColumn<QByteArray>("contentType"); // empty: no Content-Type header
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected"); // dump of the decoded data
        QTest::newRow("json keeps member order")
            << QByteArray("application/json") << QByteArray(R"({"b":1,"a":2})") << QByteArray(R"({"b":1,"a":2})");
        QTest::newRow("json with charset") << QByteArray("application/json; charset=utf-8")
                                           << QByteArray(R"({"név":"Ádám"})") << QByteArray(R"({"név":"Ádám"})");
        // 1 stays an integer and 1.0 a floating-point number; a client that turned both into one
        // number type would lose the difference.
        QTest::newRow("integer and fraction differ")
            << QByteArray("application/json") << QByteArray(R"({"n":1,"f":1.0})") << QByteArray(R"({"n":1,"f":1.0})");
        QTest::newRow("+json") << QByteArray("application/vnd.x+json") << QByteArray("[1]") << QByteArray("[1]");
        QTest::newRow("upper-case type") << QByteArray("Application/JSON") << QByteArray("[1]") << QByteArray("[1]");
        // The Content-Type decides: a body that looks like JSON is not parsed when it is served as
        // plain text.
        QTest::newRow("text stays text") << QByteArray("text/plain") << QByteArray(R"({"a":1})")
                                         << QByteArray("\"{\\\"a\\\":1}\"");
        QTest::newRow("no content type") << QByteArray() << QByteArray("[1]") << QByteArray(R"("[1]")");
        // The single byte 0xE1 is á in Latin-1 but incomplete as UTF-8, so the charset has to be
        // applied before the text is stored.
        QTest::newRow("latin-1 text") << QByteArray("text/plain; charset=iso-8859-1") << QByteArray("\xe1")
                                      << QByteArray(R"("á")");
        // A broken body under a JSON type raises no error; the text is kept as it came.
        QTest::newRow("malformed json as text")
            << QByteArray("application/json") << QByteArray(R"({"a":)") << QByteArray("\"{\\\"a\\\":\"");
        QTest::newRow("no body") << QByteArray("application/json") << QByteArray() << QByteArray("null");
        QTest::newRow("no body, text") << QByteArray("text/plain") << QByteArray() << QByteArray("null");
    }

    void decodingFollowsTheContentType() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        auto answer = TestHttpServer::Answer::text(200, body, contentType);
        // An empty column stands for no header at all, which differs from a Content-Type with an
        // empty value.
        if (contentType.isEmpty()) answer.headers.clear();
        const ApiResponse r = call(ApiRequest{"GET", "/x"}, answer);
        QCOMPARE(QByteArray::fromStdString(r.data.dump()), expected);
    }

    // A caller that reads the bytes itself gets them undecoded on success; a
    // failure is decoded as always, so its message can be read.
    void rawBodyOnRequest() {
        ApiRequest request{"GET", "/x"};
        // Travels in the request's extra map, which is meant for the client and not for the
        // server.
        request.extra.insert(QStringLiteral("rawBody"), true);
        const QByteArray body = R"({"b":[1,2],"a":"é"})";
        const ApiResponse r = call(request, TestHttpServer::Answer::json(200, body));
        QCOMPARE(r.body, body);
        // The bytes are in body and data stays null: an answer is delivered in one of the two
        // forms, not both.
        QVERIFY(r.data.is_null());
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));

        // The same request with a 422: now data is filled and body is empty, although raw bytes
        // were asked for.
        const auto failure =
            fx->failure(Scenario::Answer, request, TestHttpServer::Answer::json(422, R"({"detail":"d"})"));
        QVERIFY(failure && failure->response());
        QCOMPARE(QByteArray::fromStdString(failure->response()->data.dump()), QByteArray(R"({"detail":"d"})"));
        QVERIFY(failure->response()->body.isEmpty());

        // QVariant::toBool() would turn the text "true" into true, so this row passes only if the
        // client looks at the type of the value as well.
        request.extra.insert(QStringLiteral("rawBody"), QStringLiteral("true")); // only the boolean counts
        const ApiResponse decoded = call(request, TestHttpServer::Answer::json(200, body));
        QVERIFY(decoded.body.isEmpty());
        // The dump equals the sent bytes because the body was already compact and its members keep
        // their order.
        QCOMPARE(QByteArray::fromStdString(decoded.data.dump()), body);
    }

    void successIsTwoHundredToTwoNinetyNine_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        // Takes both ends of the range, 200 and 299, and the next table line starts at 300, the
        // first value outside it.
        for (int s : {200, 201, 204, 299}) QTest::addRow("%d", s) << s << true;
        for (int s : {300, 400, 401, 404, 407, 409, 422, 500, 503}) QTest::addRow("%d", s) << s << false;
    }

    void successIsTwoHundredToTwoNinetyNine() {
        QFETCH(int, status);
        QFETCH(bool, success);
        // A 204 must not have a body, so that row sends none.
        const auto answer = TestHttpServer::Answer::json(status, status == 204 ? "" : R"({"detail":"d"})");
        const auto failure = fx->failure(Scenario::Answer, ApiRequest{"GET", "/x"}, answer);
        // failure() returns nothing on success, so an empty optional is the good outcome here.
        QCOMPARE(!failure, success);
        if (failure) {
            QCOMPARE(failure->kind(), Kind::BadResponse);
            QVERIFY(failure->response());
            QCOMPARE(failure->response()->status, status);
            QCOMPARE(QByteArray::fromStdString(failure->response()->data.dump()), QByteArray(R"({"detail":"d"})"));
            QCOMPARE(failure->response()->header("content-type"), QByteArray("application/json"));
        }
    }

    // Redirects the client gives up on end as the status of the last answer.
    void unfollowedRedirectKeepsItsStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loop");
        QTest::newRow("301 without Location") << 301 << false;
        QTest::newRow("307 without Location") << 307 << false;
        QTest::newRow("302 to itself, again and again") << 302 << true;
    }
    void unfollowedRedirectKeepsItsStatus() {
        QFETCH(int, status);
        QFETCH(bool, loop);
        auto answer = TestHttpServer::Answer::json(status, R"({"detail":"d"})");
        // The Location leads back to the same path, where the answer registered with on()
        // redirects again, until Qt stops following.
        if (loop) answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("/x")));
        fx->server.on("GET", "/x", answer);
        auto api = fx->client(fx->server.url());
        try {
            // guardApi() turns the client's ApiClientError into the ApiException that the
            // repositories see.
            await(guardApi(api->get("/x")));
            QFAIL("succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), std::optional<int>(status));
            // The body's "detail" is not used for these statuses; the general message appears.
            QCOMPARE(e.message(), QStringLiteral("Ismeretlen hiba történt."));
        }
    }

    // Just the boolean true in skipAuth holds the token back. The text "true" and the number 1
    // would also convert to true, and both rows expect the header.
    void authorizationHeader_data() {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QByteArray>("expected"); // empty: no header
        const QByteArray bearer("Bearer tok.en.sig");
        QTest::newRow("unmarked") << QVariantMap{} << true << false << bearer;
        QTest::newRow("skipAuth true") << QVariantMap{{"skipAuth", true}} << true << false << QByteArray();
        QTest::newRow("skipAuth false") << QVariantMap{{"skipAuth", false}} << true << false << bearer;
        QTest::newRow("skipAuth text true")
            << QVariantMap{{"skipAuth", QStringLiteral("true")}} << true << false << bearer;
        QTest::newRow("skipAuth 1") << QVariantMap{{"skipAuth", 1}} << true << false << bearer;
        QTest::newRow("other extra only") << QVariantMap{{"retry", true}} << true << false << bearer;
        QTest::newRow("no token") << QVariantMap{} << false << false << QByteArray();
        // A token that cannot be read does not stop the request: it goes out without the header.
        QTest::newRow("token read fails") << QVariantMap{} << true << true << QByteArray();
    }

    void authorizationHeader() {
        QFETCH(QVariantMap, extra);
        QFETCH(bool, tokenStored);
        QFETCH(bool, readFails);
        QFETCH(QByteArray, expected);
        if (tokenStored) fx->store->values.insert("access_token", "tok.en.sig");
        // The token is in the store and reading it fails, which is a different path from the row
        // without a token.
        if (readFails) fx->store->failOn("access_token", MemorySecureStore::Read);
        ApiRequest request{"GET", "/auth/me"};
        request.extra = extra;
        call(request);
        const auto &r = fx->server.requests().first();
        // Checked apart from the value, because header() alone would not tell a missing header
        // from an empty one.
        QCOMPARE(r.hasHeader("Authorization"), !expected.isEmpty());
        QCOMPARE(r.header("Authorization"), expected);
        // The marker steers the client and must not reach the server, neither as a header nor in
        // the query.
        for (const auto &h : r.headers) QVERIFY2(!h.first.toLower().contains("skipauth"), h.first.constData());
        QVERIFY(!r.target.contains("skipAuth"));
    }

    // The hook replaces an Authorization header the caller set.
    void storedTokenReplacesAHeaderOfTheCaller() {
        fx->store->values.insert("access_token", "tok");
        ApiRequest request{"GET", "/auth/me"};
        // Written in lower case on purpose: header names ignore case, so the stored token has to
        // replace this one and not stand beside it.
        request.headers = {{"authorization", "Basic eDp5"}};
        call(request);
        const auto &r = fx->server.requests().first();
        int count = 0;
        // Adds 1 for each match whatever its case, so a second header under another spelling would
        // show as 2.
        for (const auto &h : r.headers) count += h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
        QCOMPARE(count, 1);
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok"));
    }

    void emptyTokenGivesBearerAndABlank() {
        RawCaptureServer raw;
        QVERIFY(raw.start());
        // An empty token is still a stored token, unlike a missing entry, so the header is sent
        // with nothing after the blank. The raw bytes are compared because the blank at the end is
        // the point.
        fx->store->values.insert("access_token", "");
        auto api = fx->client(raw.url());
        await(api->get("/auth/me"));
        QVERIFY2(raw.received.contains("\r\nAuthorization: Bearer \r\n"), raw.received.constData());
    }

    // Sign-in and sign-out apply to the next request of the same client.
    void tokenIsReadForEachRequest() {
        // One client for all four requests: a token cached at creation or at first use would fail
        // the checks below.
        auto api = fx->client(fx->server.url());
        fx->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, "{}"));
        await(api->get("/auth/me"));
        await(fx->storage->saveAccessToken("first"));
        await(api->get("/auth/me"));
        await(fx->storage->saveAccessToken("second"));
        await(api->get("/auth/me"));
        // After clear() the next request carries no Authorization, just like the one before the
        // first sign-in.
        await(fx->storage->clear());
        await(api->get("/auth/me"));
        const auto &rs = fx->server.requests();
        QCOMPARE(rs.size(), 4);
        QVERIFY(!rs[0].hasHeader("Authorization"));
        QCOMPARE(rs[1].header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(rs[2].header("Authorization"), QByteArray("Bearer second"));
        QVERIFY(!rs[3].hasHeader("Authorization"));
    }

    // A 401 removes the session unless the request was marked with skipAuth true, where it means
    // wrong credentials. Other statuses leave the storage alone.
    void answersAndStorage_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("wiped");
        QTest::newRow("401 on /auth/me") << QByteArray("GET") << "/auth/me" << QVariantMap{} << 401 << true;
        QTest::newRow("401 on a profile call") << QByteArray("PATCH") << "/users/me" << QVariantMap{} << 401 << true;
        QTest::newRow("401 skipAuth true: wrong password")
            << QByteArray("POST") << "/auth/login" << QVariantMap{{"skipAuth", true}} << 401 << false;
        QTest::newRow("401 skipAuth false")
            << QByteArray("POST") << "/auth/login" << QVariantMap{{"skipAuth", false}} << 401 << true;
        QTest::newRow("401 skipAuth text true")
            << QByteArray("POST") << "/auth/login" << QVariantMap{{"skipAuth", QStringLiteral("true")}} << 401 << true;
        QTest::newRow("403") << QByteArray("GET") << "/auth/me" << QVariantMap{} << 403 << false;
        QTest::newRow("500") << QByteArray("GET") << "/auth/me" << QVariantMap{} << 500 << false;
        QTest::newRow("400") << QByteArray("POST") << "/auth/change-password" << QVariantMap{} << 400 << false;
        QTest::newRow("200") << QByteArray("GET") << "/auth/me" << QVariantMap{} << 200 << false;
    }

    void answersAndStorage() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, extra);
        QFETCH(int, status);
        QFETCH(bool, wiped);
        fillStore(*fx->store);
        // A copy taken after filling, so later changes to the store do not alter it.
        const auto before = fx->store->values;
        ApiRequest request{method, path, ordered_json::object(), extra};
        // The request was built with an empty object as its body, which a GET must not carry.
        if (method == "GET") request.body.reset();
        const auto answer = TestHttpServer::Answer::json(status, "{}");
        try {
            // The last argument sends the call through guardApi(), so failures arrive as
            // ApiException with a message for the user.
            fx->run(Scenario::Answer, request, answer, true);
            // Reached when nothing was thrown, which is right for the 200 row alone.
            QCOMPARE(status, 200);
        } catch (const ApiException &e) {
            // The call still fails with the mapped error.
            QCOMPARE(e.statusCode(), std::optional<int>(status));
            // Without a message: a refused sign-in reads as wrong credentials, a refused token as an ended session.
            if (status == 401)
                QCOMPARE(e.message(), wiped ? QStringLiteral("A munkamenet lejárt. Jelentkezz be újra.")
                                            : QStringLiteral("Hibás email vagy jelszó."));
        }
        // Both directions count: the session entries are gone, and the entries that do not belong
        // to the session have kept their values.
        if (wiped) {
            for (const auto &key : sessionKeys()) QVERIFY2(!fx->store->values.contains(key), qPrintable(key));
            QCOMPARE(fx->store->values.value("theme_mode"), QStringLiteral("dark"));
            QCOMPARE(fx->store->values.value("device_id"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        } else {
            QCOMPARE(fx->store->values, before);
            // Equal content would also result from a removal that was written back; the log shows
            // that no removal took place.
            QVERIFY(!fx->store->log.join(',').contains("remove"));
        }
    }

    // A token that could not be read went out without the header; a 401 to that
    // request says nothing about the stored session.
    void unreadableTokenIsNotWipedByA401() {
        fillStore(*fx->store);
        // Reading fails while the entry is still there, as with a store that is locked for a
        // moment. Wiping it would end a session that may be good.
        fx->store->failOn("access_token", MemorySecureStore::Read);
        const auto before = fx->store->values;
        const auto failure =
            fx->failure(Scenario::Answer, ApiRequest{"GET", "/auth/me"}, TestHttpServer::Answer::json(401, "{}"));
        QVERIFY(failure);
        QCOMPARE(failure->response()->status, 401);
        // The failure carries the request as it was sent, after the hook, so the missing header
        // can be seen here.
        QVERIFY(!failure->request().hasHeader("Authorization"));
        QCOMPARE(fx->store->values, before);
        QVERIFY(!fx->store->log.join(',').contains("remove"));
    }

    // A failing clear is swallowed: the request's own failure still arrives.
    void failingClearStillFailsTheCall() {
        fillStore(*fx->store);
        // Makes the clearing itself fail, right at the token.
        fx->store->failOn("access_token", MemorySecureStore::Remove);
        const auto failure =
            fx->failure(Scenario::Answer, ApiRequest{"GET", "/auth/me"}, TestHttpServer::Answer::json(401, "{}"));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Kind::BadResponse);
        QCOMPARE(failure->response()->status, 401);
        // The log holds the attempt although it failed, which proves that clearing was tried and
        // not left out.
        QVERIFY(fx->store->log.contains("remove:access_token"));
    }

    // Two rejected requests in flight each clear; the second has nothing left to do.
    void concurrentRejectionsEachClear() {
        fillStore(*fx->store);
        auto api = fx->client(fx->server.url());
        fx->server.on("GET", "/auth/me", TestHttpServer::Answer::json(401, "{}"));
        fx->server.on("GET", "/auth/sessions", TestHttpServer::Answer::json(401, "{}"));
        // Both are started before the first is awaited. One after the other, the second would find
        // the token already removed and go out without it.
        auto first = guardApi(api->get("/auth/me"));
        auto second = guardApi(api->get("/auth/sessions"));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(std::move(first)));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(std::move(second)));
        // Two removals show that both rejections cleared; the second meets an entry that is
        // already gone and must not fail on it.
        QCOMPARE(fx->store->log.count("remove:access_token"), 2);
        QCOMPARE(fx->store->values.keys(), (QStringList{"device_id", "theme_mode"}));
    }

    // A 401 with a challenge header goes the same way (Qt asks for credentials
    // first; nobody gives any).
    void unauthorizedWithChallenge() {
        fillStore(*fx->store);
        auto answer = TestHttpServer::Answer::json(401, R"({"detail":"Lejárt munkamenet."})");
        answer.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray(R"(Bearer realm="api")")));
        try {
            fx->run(Scenario::Answer, ApiRequest{"GET", "/auth/me"}, answer, true);
            QFAIL("succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), std::optional<int>(401));
            // The server's own "detail" takes precedence over the fixed text for an ended session.
            QCOMPARE(e.message(), QStringLiteral("Lejárt munkamenet."));
        }
        // The challenge changes nothing about the clearing: the session entries are removed as
        // with a bare 401.
        QCOMPARE(fx->store->values.keys(), (QStringList{"device_id", "theme_mode"}));
        // One request: the challenge does not lead to a second attempt with other credentials.
        QCOMPARE(fx->server.requests().size(), 1);
    }

    // The certificate is what fails: trusted, the same server answers.
    void trustedCertificateIsAccepted() {
        QVERIFY2(fx->httpsServer.start(), qPrintable(fx->httpsServer.failure()));
        // The default configuration belongs to the whole process, so it is kept here and put back
        // below. Otherwise later tests would trust the certificate too, and the self-signed
        // scenario would succeed.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        trusting.addCaCertificate(fx->httpsServer.certificate());
        // In place before the client is made and the request is sent, as requests without a
        // configuration of their own use the default.
        QSslConfiguration::setDefaultConfiguration(trusting);
        fx->httpsServer.on("GET", "/auth/me", TestHttpServer::Answer::json(200, R"({"id":"u1"})"));
        auto api = fx->client(fx->httpsServer.url());
        // Takes the answer or the error text, whichever comes, so a failed comparison prints the
        // reason.
        std::string body;
        // Failures are caught instead of leaving the function, and the checks wait until the old
        // configuration is restored.
        try {
            body = await(api->get("/auth/me")).data.dump();
        } catch (const ApiClientError &e) {
            body = e.what();
        }
        QSslConfiguration::setDefaultConfiguration(saved);
        QCOMPARE(body, std::string(R"({"id":"u1"})"));
        QCOMPARE(fx->httpsServer.requests().size(), 1);
    }

    // The failure kinds are told apart, and none of them touches storage.
    void transportFailures_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("stalled server") << Scenario::Stall << Kind::ReceiveTimeout;
        QTest::newRow("stall after part of the answer") << Scenario::StallPartial << Kind::ReceiveTimeout;
        // The scenario speaks https to the plain HTTP server, so no reply to the handshake comes
        // and the request is not sent. That counts as connecting, hence the connect limit.
        QTest::newRow("handshake never answered") << Scenario::TlsSilent << Kind::ConnectTimeout;
        QTest::newRow("self-signed certificate") << Scenario::SelfSigned << Kind::BadCertificate;
        QTest::newRow("cancelled") << Scenario::Cancel << Kind::Cancelled;
        QTest::newRow("refused") << Scenario::Refused << Kind::ConnectionError;
        QTest::newRow("name not resolved") << Scenario::NoSuchHost << Kind::ConnectionError;
        // A connection closed without an answer was established before, which sets it apart from a
        // refused one.
        QTest::newRow("dropped") << Scenario::Drop << Kind::Unknown;
    }

    void transportFailures() {
        QFETCH(Scenario, scenario);
        QFETCH(Kind, kind);
        // The storage is filled first, so that a removal would show.
        fillStore(*fx->store);
        const auto before = fx->store->values;
        QElapsedTimer clock;
        clock.start();
        const auto failure = fx->failure(scenario, ApiRequest{"GET", "/auth/me"});
        QVERIFY(failure);
        QCOMPARE(failure->kind(), kind);
        // Holds for the stall after part of the answer too: a status line and headers without the
        // full body do not count as a response.
        QVERIFY(!failure->response());
        // The request in the failure has the hook's headers, so the token was attached before the
        // transport failed.
        QCOMPARE(failure->request().header("Authorization"), QByteArray("Bearer tok.en.sig"));
        QCOMPARE(fx->store->values, before);
        // Both limits are 400 ms in the fixture, so one bound serves both kinds: at least 350 ms,
        // with 50 ms left for imprecise timers.
        if (kind == Kind::ReceiveTimeout || kind == Kind::ConnectTimeout) {
            // Ended by our own limit, not by some other bound.
            QVERIFY2(clock.elapsed() >= NetworkFixture::receiveLimit.count() - 50,
                     qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        }
    }

    // A server that takes the connection and never completes the exchange: the
    // request ends at one of the two limits, whichever phase it is stuck in,
    // and never waits without a bound (a large body to a server that reads
    // nothing never reports the request as sent).
    void serverThatNeverCompletesTheRequest_data() {
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("reads, never answers a GET") << true << QByteArray("GET") << 0;
        QTest::newRow("reads, never answers a POST") << true << QByteArray("POST") << 1000;
        // 8 << 20 is 8388608 bytes, meant to be more than the socket buffers on both sides take
        // in, so that a body to a server that does not read gets stuck halfway.
        QTest::newRow("reads a large body, never answers") << true << QByteArray("POST") << (8 << 20);
        QTest::newRow("never reads a GET") << false << QByteArray("GET") << 0;
        QTest::newRow("never reads a large body") << false << QByteArray("POST") << (8 << 20);
    }

    void serverThatNeverCompletesTheRequest() {
        QFETCH(bool, reads);
        QFETCH(QByteArray, method);
        QFETCH(int, bodyBytes);
        SilentServer silent;
        // Set before start(), because the server looks at it when the connection arrives.
        silent.reads = reads;
        QVERIFY(silent.start());
        // Builds its own options because the base address is the silent server, and states the
        // limits that the time bounds below rely on.
        ApiClientOptions options;
        options.baseUrl = silent.url();
        options.connectTimeout = std::chrono::milliseconds(400);
        options.receiveTimeout = std::chrono::milliseconds(400);
        auto api = createApiClient(fx->storage, fx->device, options);
        std::optional<ordered_json> body;
        // With the member name around it the body is 11 bytes longer than bodyBytes. Without this
        // line the optional stays empty and no body is sent.
        if (bodyBytes > 0) body = ordered_json{{"blob", std::string(size_t(bodyBytes), 'x')}};
        QElapsedTimer clock;
        clock.start();
        std::optional<Kind> kind;
        try {
            // Waits longer than the 4000 ms allowed below, so a request that overruns its limits
            // is caught by the checks on the clock.
            await(api->send(ApiRequest{method, "/auth/me", body}), std::chrono::seconds(20));
        } catch (const ApiClientError &e) {
            kind = e.kind();
        }
        // Still empty when the request succeeded.
        QVERIFY2(kind, "the request did not fail");
        // Either limit may strike: a request that went out waits for data, while one stuck in full
        // buffers still counts against the connect limit.
        QVERIFY2(*kind == Kind::ReceiveTimeout || *kind == Kind::ConnectTimeout,
                 qPrintable(QString::number(int(*kind))));
        QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
        // Allows for both limits one after the other, 800 ms, and a slow machine, but not for a
        // wait without a bound.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!silent.sockets.isEmpty());
        if (!reads) QCOMPARE(silent.received, qint64(0));
    }

    // The connect limit ends once the request is out, and the receive limit is
    // the longest wait for data, not for the whole answer.
    void slowButAnsweringServerIsNoTimeout_data() {
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("receiveMs");
        QTest::addColumn<int>("delayMs");
        // The answer comes at 700 ms, well after the connect limit of 250. If that limit went on
        // running once the request was out, it would end this exchange.
        QTest::newRow("answer later than the connect limit") << 250 << 2000 << 700;
        QTest::newRow("answer just inside the receive limit") << 2000 << 800 << 300;
    }

    void slowButAnsweringServerIsNoTimeout() {
        QFETCH(int, connectMs);
        QFETCH(int, receiveMs);
        QFETCH(int, delayMs);
        ApiClientOptions options;
        options.baseUrl = fx->server.url();
        options.connectTimeout = std::chrono::milliseconds(connectMs);
        options.receiveTimeout = std::chrono::milliseconds(receiveMs);
        // fx->client() sets both limits to 400 ms, too short for the 700 ms row, so the client is
        // built from these options.
        auto api = createApiClient(fx->storage, fx->device, options);
        auto answer = TestHttpServer::Answer::json(200, R"({"ok":true})");
        answer.delayMs = delayMs;
        fx->server.on("GET", "/slow", answer);
        QCOMPARE(await(api->get("/slow")).data.dump(), std::string(R"({"ok":true})"));
    }

    // Looks at the options alone; no client is made and nothing connects to the address.
    void defaultLimits() {
        AppSettings settings;
        settings.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:4321"));
        const ApiClientOptions options = defaultApiClientOptions(settings);
        QCOMPARE(options.connectTimeout, std::chrono::milliseconds(15000));
        QCOMPARE(options.receiveTimeout, std::chrono::milliseconds(15000));
        QCOMPARE(options.baseUrl, settings.apiBaseUrl);
    }

    // Callers waiting on a client that goes away are released with a cancellation.
    void destroyingTheClientCancels() {
        // Keeps the exchange open, so the answer cannot arrive before the client is destroyed.
        fx->server.on("GET", "/auth/me", TestHttpServer::Answer::stalled());
        auto api = fx->client(fx->server.url());
        auto task = api->get("/auth/me");
        // The request has to be in flight before the client goes. Otherwise the test could show
        // just the cancellation of something not yet sent.
        QVERIFY(testing_support::waitUntil([&] { return fx->server.requests().size() == 1; }));
        // Drops the test's reference to the client, while the task is still held here and has to
        // finish by itself.
        api.reset();
        try {
            await(std::move(task));
            QFAIL("succeeded");
        } catch (const ApiClientError &e) {
            QCOMPARE(e.kind(), Kind::Cancelled);
        }
    }

    // The container entry: settings' base address, storage and device record
    // from their providers, one instance, one hook.
    void provider() {
        AppSettings settings;
        settings.apiBaseUrl = fx->server.url();
        // A store of its own, with another token than the fixture's tests use: the header below
        // can then come from the overridden provider alone.
        auto store = std::make_shared<MemorySecureStore>();
        store->values.insert("access_token", "from-keychain");
        // Storage, device record and settings are replaced, while the client is the one
        // apiClientProvider builds, talking to a real local server.
        ProviderContainer container({
            ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, store),
            ProviderContainer::overrideWithValue(deviceInfoProvider, DeviceRecord{{"platform", "macos"}}),
            ProviderContainer::overrideWithValue(appSettingsProvider, settings),
        });
        ApiClient &api = container.read(apiClientProvider);
        // Compares addresses: a second read returns the same client, which matters because
        // cancelling and hooks belong to one instance.
        QCOMPARE(&container.read(apiClientProvider), &api);
        // Reading the provider twice must not install the hook a second time.
        QCOMPARE(api.interceptorCount(), 1);
        fx->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, "{}"));
        await(api.get("/auth/me"));
        const auto &r = fx->server.requests().first();
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer from-keychain"));
        QCOMPARE(r.header("X-Device-Platform"), QByteArray("macos"));
        // The overriding record has just a platform, so the id falls back to "unknown", as in
        // deviceHeaders().
        QCOMPARE(r.header("X-Device-Id"), QByteArray("unknown"));
    }
};

// No window system is needed, just the event loop that drives the sockets and timers.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
