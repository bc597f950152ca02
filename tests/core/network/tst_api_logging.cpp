/*
 * Captures log output while requests succeed and fail, then searches it for the password and the
 * token. A message handler installed before the first test appends to one shared list, and the
 * secrets test reads that list after its last request.
 */
#include "network_fixture.h"

#include <QLoggingCategory>
#include <QtTest>

using nlohmann::ordered_json;

namespace {

// Never cleared, so it holds the messages of the whole run, the probe included.
QStringList captured;

// Stores category and text as one line, for example "veltrin.test.probe probe". A message without
// a category starts with the space.
void capture(QtMsgType, const QMessageLogContext &context, const QString &message) {
    captured << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message;
}

Q_LOGGING_CATEGORY(probe, "veltrin.test.probe")

const QString password = QStringLiteral("S3cret-Jelszo-42");
// The middle part is also searched for by itself below, so both places must change together.
const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXBheWxvYWQ.sig-9f8e7d");

} // namespace

// Nothing about requests, answers, passwords or tokens reaches a log, also with
// every category of Qt switched on.
class ApiLoggingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests. The probe proves that capturing works: with a silent handler the list
    // would stay empty, and every search for a secret would pass without meaning anything.
    void initTestCase() {
        qInstallMessageHandler(capture);
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        qCDebug(probe) << "probe";
        QVERIFY2(captured.join('\n').contains("veltrin.test.probe probe"), "the handler sees debug output");
    }

    void secretsStayOutOfLogs() {
        NetworkFixture fx;
        QVERIFY(fx.start());
        const ordered_json login = {{"email", "kiss.anna@pelda.hu"}, {"password", password.toStdString()}};
        const ordered_json tokenAnswer = {{"access_token", token.toStdString()}, {"token_type", "bearer"}};

        // Sign-in: the password goes out, the token comes back and is then sent.
        auto answer = TestHttpServer::Answer::json(200, QByteArray::fromStdString(tokenAnswer.dump()));
        const ApiResponse signedIn =
            fx.run(Scenario::Answer, ApiRequest{"POST", "/auth/login", login, {{"skipAuth", true}}}, answer);
        QCOMPARE(QString::fromStdString(signedIn.data["access_token"].get<std::string>()), token);
        // The token has to be stored for the next request to send it. The header check below
        // proves that it really went out.
        testing_support::await(fx.storage->saveAccessToken(token));
        fx.run(Scenario::Answer, ApiRequest{"GET", "/auth/me"},
               TestHttpServer::Answer::json(200, R"({"id":"u1","email":"kiss.anna@pelda.hu"})"));
        QCOMPARE(fx.server.requests().last().header("Authorization"), "Bearer " + token.toUtf8());

        // A failed sign-in, a rejected token and a rejected certificate.
        QVERIFY(fx.failure(Scenario::Answer, ApiRequest{"POST", "/auth/login", login, {{"skipAuth", true}}},
                           TestHttpServer::Answer::json(401, R"({"detail":"Hibás email vagy jelszó."})")));
        // The sign-in data is sent to this path so that a password is also at stake when the TLS
        // connection fails.
        QVERIFY(fx.failure(Scenario::SelfSigned, ApiRequest{"POST", "/auth/me", login}));
        QVERIFY(fx.failure(Scenario::Answer, ApiRequest{"GET", "/auth/me"}, TestHttpServer::Answer::json(401, "{}")));
        // The stored token must be gone by now, which shows that its rejection was handled before
        // the log is searched.
        QVERIFY(!fx.store->values.contains("access_token"));

        const QString log = captured.join('\n');
        QVERIFY2(!log.contains(password), qPrintable(log));
        QVERIFY2(!log.contains(token), qPrintable(log));
        // Nor a telling part of either.
        QVERIFY2(!log.contains(QStringLiteral("c2VjcmV0LXBheWxvYWQ")), qPrintable(log));
        // Catches a value that was cut or partly masked, which the searches for the full text
        // would miss.
        QVERIFY2(!log.contains(QStringLiteral("S3cret")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(ApiLoggingTest)
#include "tst_api_logging.moc"
