#include "async_test.h"
#include "core/device/network_info_service.h"
#include "test_http_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;
using testing_support::await;

// QTest keeps the columns of a data table as meta-types, so Answer has to be known as one before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(TestHttpServer::Answer)

namespace {

// Works on a copy: an answer shared between rows, such as textIp, keeps its own delay.
Answer delayed(Answer answer, int ms) {
    answer.delayMs = ms;
    return answer;
}

// Takes away the headers the answer was built with, Content-Type among them, so that the body
// alone can tell what it is.
Answer withoutHeaders(Answer answer) {
    answer.headers.clear();
    return answer;
}

// The count starts at the status line, not at the body. "HTTP/1.1 200 OK" and its line break take
// 17 bytes, so 30 stops the answer 13 bytes into the headers.
Answer partlySent(Answer answer, int bytes) {
    answer.stallAfterBytes = bytes;
    return answer;
}

// A port on which nothing listens.
QUrl refusingUrl() {
    // Port 0 lets the system pick a free port. Once the probe is closed, a connection to that
    // number is refused, as long as no other process takes it in the meantime.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(): a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

} // namespace

// QTest runs init() and cleanup() around each test function and around each row of a data table,
// so the recorded requests start from none in every row.
class NetworkInfoServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> jsonServer;
    // The fallback service. Whether it has recorded a request shows if the first answer was
    // accepted.
    std::unique_ptr<TestHttpServer> textServer;

    // Builds a new service for the call, the JSON address first and the text address second. The
    // service is a local, so the wait has to end inside this function, before the service is
    // destroyed. The limits are the connect limit, then the receive limit.
    QString fetch(NetworkInfoService::Limits limits = {2s, 2s}) {
        NetworkInfoService service(jsonServer->url(), textServer->url(), limits);
        return await(service.fetchPublicIp());
    }

private slots:
    void init() {
        jsonServer = std::make_unique<TestHttpServer>();
        textServer = std::make_unique<TestHttpServer>();
        // A failed check in init() makes QTest skip the test itself, so no test runs against a
        // server that did not start.
        QVERIFY(jsonServer->start());
        QVERIFY(textServer->start());
    }
    void cleanup() {
        jsonServer.reset();
        textServer.reset();
    }

    // The two servers hold different addresses, so "expected" shows whose answer was taken.
    // "textAsked" says whether the second service must have been contacted; it is false exactly in
    // the rows where the JSON answer is good.
    void answers_data() {
        QTest::addColumn<Answer>("json");
        QTest::addColumn<Answer>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("textAsked");

        // The line break at the end makes the rows that fall back check the trimming of the text
        // answer as well.
        const Answer textIp = Answer::text(200, "198.51.100.2\n");
        const Answer text500 = Answer::text(500, "oops");

        QTest::newRow("json success") << Answer::json(200, R"({"ip":"203.0.113.7"})") << textIp << "203.0.113.7"
                                      << false;
        QTest::newRow("json ip with text around it")
            << Answer::json(200, R"({"ip":" 203.0.113.7 x"})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json ip with blanks is not trimmed")
            << Answer::json(200, R"({"ip":" 203.0.113.7"})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json empty ip") << Answer::json(200, R"({"ip":""})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json ip a host name")
            << Answer::json(200, R"({"ip":"example.org"})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json ipv4 part above 255")
            << Answer::json(200, R"({"ip":"203.0.113.256"})") << textIp << "198.51.100.2" << true;
        // Lenient parsers read 127.1 as 127.0.0.1. Four parts are required here.
        QTest::newRow("json ipv4 shortened")
            << Answer::json(200, R"({"ip":"127.1"})") << textIp << "198.51.100.2" << true;
        // Refused for its form: 07 has the same value in decimal and octal, but other parts with a
        // leading zero would not.
        QTest::newRow("json ipv4 leading zero")
            << Answer::json(200, R"({"ip":"203.0.113.07"})") << textIp << "198.51.100.2" << true;
        // A zone such as %eth0 names an interface of one machine and has no meaning in a public
        // address.
        QTest::newRow("json ipv6 with zone")
            << Answer::json(200, R"({"ip":"fe80::1%eth0"})") << textIp << "198.51.100.2" << true;
        // Accepted and returned as written, not reduced to the IPv4 address inside it.
        QTest::newRow("json ipv6 mapped ipv4")
            << Answer::json(200, R"({"ip":"::ffff:203.0.113.7"})") << textIp << "::ffff:203.0.113.7" << false;
        // Nine groups, where an IPv6 address has eight.
        QTest::newRow("json ipv6 with too many groups")
            << Answer::json(200, R"({"ip":"2001:db8:0:0:0:0:0:1:2"})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json with more members")
            << Answer::json(200, R"({"country":"HU","ip":"2001:db8::1"})") << textIp << "2001:db8::1" << false;
        // Built with Answer::text because that takes the Content-Type as an argument.
        QTest::newRow("json content type with charset")
            << Answer::text(200, R"({"ip":"203.0.113.9"})", "application/json; charset=utf-8") << textIp
            << "203.0.113.9" << false;
        QTest::newRow("json 201 counts as success")
            << Answer::json(201, R"({"ip":"203.0.113.8"})") << textIp << "203.0.113.8" << false;

        // From here on the shape of the body is wrong: the top level has to be an object and its
        // "ip" a string. Anything else leads to the second service, not to an error for the
        // caller.
        QTest::newRow("json array body") << Answer::json(200, R"(["203.0.113.7"])") << textIp << "198.51.100.2" << true;
        QTest::newRow("json string body") << Answer::json(200, R"("203.0.113.7")") << textIp << "198.51.100.2" << true;
        QTest::newRow("json ip not a string") << Answer::json(200, R"({"ip":203})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json ip null") << Answer::json(200, R"({"ip":null})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json without ip") << Answer::json(200, R"({"addr":"1.2.3.4"})") << textIp << "198.51.100.2"
                                         << true;
        QTest::newRow("json malformed") << Answer::json(200, R"({"ip":)") << textIp << "198.51.100.2" << true;
        QTest::newRow("json empty body") << Answer::json(200, "") << textIp << "198.51.100.2" << true;
        // The body decides, not the Content-Type: text/plain, or no type at all in the next row,
        // still gives the address.
        QTest::newRow("object served as plain text is still an object")
            << Answer::text(200, R"({"ip":"203.0.113.7"})") << textIp << "203.0.113.7" << false;
        QTest::newRow("object served without a content type")
            << withoutHeaders(Answer::json(200, R"({"ip":"203.0.113.6"})")) << textIp << "203.0.113.6" << false;
        // The body holds a valid address, but the status is checked first, so an address in a
        // failed answer is not used.
        QTest::newRow("json 500 then text with line break")
            << Answer::json(500, R"({"ip":"203.0.113.7"})") << textIp << "198.51.100.2" << true;
        QTest::newRow("json 404") << Answer::json(404, "{}") << textIp << "198.51.100.2" << true;
        QTest::newRow("json dropped connection") << Answer::dropped() << textIp << "198.51.100.2" << true;
        // Unlike the JSON member, the text answer is trimmed, since a plain text service commonly
        // ends its line.
        QTest::newRow("text trimmed both sides")
            << Answer::json(503, "") << Answer::text(200, " \t198.51.100.3\r\n") << "198.51.100.3" << true;
        QTest::newRow("text ipv6") << Answer::json(503, "") << Answer::text(200, "2001:db8:85a3::8a2e:370:7334\n")
                                   << "2001:db8:85a3::8a2e:370:7334" << true;
        QTest::newRow("captive portal page on both")
            << Answer::text(200, "<html><body>Jelentkezz be a hálózatra</body></html>", "text/html")
            << Answer::text(200, "<!DOCTYPE html>\n<html><head><title>Wi-Fi</title></head></html>\n", "text/html")
            << "0.0.0.0" << true;
        QTest::newRow("portal page on the json service, text answers")
            << Answer::text(200, "<html>login</html>", "text/html") << textIp << "198.51.100.2" << true;
        // After trimming, the whole text has to be one address; words around it or a second
        // address make it unusable.
        QTest::newRow("text address with text around it")
            << Answer::json(503, "") << Answer::text(200, "Your IP: 198.51.100.2\n") << "0.0.0.0" << true;
        QTest::newRow("text two addresses")
            << Answer::json(503, "") << Answer::text(200, "198.51.100.2 198.51.100.3") << "0.0.0.0" << true;
        QTest::newRow("text served as json is taken as text")
            << Answer::json(503, "") << Answer::json(200, "198.51.100.4\n") << "198.51.100.4" << true;

        QTest::newRow("both fail") << Answer::json(500, "") << text500 << "0.0.0.0" << true;
        QTest::newRow("text empty") << Answer::json(500, "") << Answer::text(200, "") << "0.0.0.0" << true;
        QTest::newRow("text only blanks") << Answer::json(500, "") << Answer::text(200, " \r\n ") << "0.0.0.0" << true;
        // The same rule as for the first service: a valid address under an error status is
        // ignored.
        QTest::newRow("text error status with body")
            << Answer::json(500, "") << Answer::text(502, "198.51.100.2") << "0.0.0.0" << true;
        QTest::newRow("both dropped") << Answer::dropped() << Answer::dropped() << "0.0.0.0" << true;
        // A delay of 300 ms against the 2 s limits of fetch(): slow, but no reason to ask the
        // second service.
        QTest::newRow("answers within the limits")
            << delayed(Answer::json(200, R"({"ip":"203.0.113.5"})"), 300) << textIp << "203.0.113.5" << false;
    }
    void answers() {
        QFETCH(Answer, json);
        QFETCH(Answer, text);
        QFETCH(QString, expected);
        QFETCH(bool, textAsked);
        // on() registers an answer that stays, so a GET that Qt repeats after a dropped connection
        // meets the same one. The path is registered without the query, which is checked below.
        jsonServer->on("GET", "/", json);
        textServer->on("GET", "/", text);

        const QString ip = fetch();
        QCOMPARE(ip, expected);
        QCOMPARE(ip.isNull(), false);

        // Qt sends a GET once more when the connection drops before any answer.
        QVERIFY(!jsonServer->requests().isEmpty());
        for (const auto &request : jsonServer->requests()) QCOMPARE(request.target, QByteArray("/?format=json"));
        // Checks for none or some, not for a number, because a dropped connection can lead to a
        // second request.
        QCOMPARE(textServer->requests().isEmpty(), !textAsked);
        for (const auto &request : textServer->requests()) QCOMPARE(request.target, QByteArray("/"));
    }

    void requestsCarryNoHeadersOfTheBackendClient() {
        // The 500 sends the lookup on to the second service, so one run shows the requests to
        // both.
        jsonServer->on("GET", "/", Answer::json(500, ""));
        textServer->on("GET", "/", Answer::text(200, "198.51.100.2"));
        fetch();
        for (const auto *server : {jsonServer.get(), textServer.get()}) {
            // Exactly one is right here, as neither answer drops the connection and Qt has no
            // cause to repeat the GET.
            QCOMPARE(server->requests().size(), 1);
            const auto &request = server->requests().first();
            QCOMPARE(request.method, QByteArray("GET"));
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.hasHeader("Authorization"));
            for (const auto &header : request.headers) QVERIFY2(!header.first.startsWith("X-"), header.first);
        }
    }

    void secondServiceIsAskedOnlyAfterTheFirstEnded() {
        // The first answer ends after 400 ms. The check below accepts 350 and more, which leaves
        // 50 ms for imprecise timers.
        jsonServer->on("GET", "/", delayed(Answer::json(500, ""), 400));
        textServer->on("GET", "/", Answer::text(200, "198.51.100.2"));
        QElapsedTimer clock;
        // Stays -1 when the text server is not asked, and then fails the check at the end too.
        qint64 textAskedAt = -1;
        connect(textServer.get(), &TestHttpServer::requestReceived, this, [&] { textAskedAt = clock.elapsed(); });
        clock.start();
        QCOMPARE(fetch(), QStringLiteral("198.51.100.2"));
        // Asked together, the text request would come in at once.
        QVERIFY2(textAskedAt >= 350, qPrintable(QString::number(textAskedAt)));
    }

    void refusedConnectionFallsBack() {
        textServer->on("GET", "/", Answer::text(200, "198.51.100.2\n"));
        // A refusal arrives long before either 2 s limit, so this is the path of an immediate
        // error, not of a timeout.
        NetworkInfoService service(refusingUrl(), textServer->url(), {2s, 2s});
        QCOMPARE(await(service.fetchPublicIp()), QStringLiteral("198.51.100.2"));
        // With nobody reachable the caller still gets an address string; no exception comes out of
        // fetchPublicIp().
        NetworkInfoService offline(refusingUrl(), refusingUrl(), {2s, 2s});
        QCOMPARE(await(offline.fetchPublicIp()), QStringLiteral("0.0.0.0"));
    }

    // The minimum is the receive limit of 300 ms less 20 ms of tolerance. When both servers stall,
    // the two waits follow one another: 2 x 280 = 560.
    void stalledServerHitsTheReceiveLimit_data() {
        QTest::addColumn<Answer>("json");
        QTest::addColumn<Answer>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("minimumMs");
        const Answer textIp = Answer::text(200, "198.51.100.2\n");
        QTest::newRow("first stalls") << Answer::stalled() << textIp << "198.51.100.2" << 280;
        QTest::newRow("first stalls after the status line")
            << partlySent(Answer::json(200, R"({"ip":"203.0.113.7"})"), 30) << textIp << "198.51.100.2" << 280;
        // The answer would be valid, but it comes at 1500 ms, five times the limit, and has to be
        // given up for the second service.
        QTest::newRow("first answers too late")
            << delayed(Answer::json(200, R"({"ip":"203.0.113.7"})"), 1500) << textIp << "198.51.100.2" << 280;
        QTest::newRow("both stall") << Answer::stalled() << Answer::stalled() << "0.0.0.0" << 560;
    }
    void stalledServerHitsTheReceiveLimit() {
        QFETCH(Answer, json);
        QFETCH(Answer, text);
        QFETCH(QString, expected);
        QFETCH(int, minimumMs);
        jsonServer->on("GET", "/", json);
        textServer->on("GET", "/", text);
        QElapsedTimer clock;
        clock.start();
        // Connect limit long, receive limit short: only the receive limit can end it.
        QCOMPARE(fetch({10s, 300ms}), expected);
        QVERIFY2(clock.elapsed() >= minimumMs, qPrintable(QString::number(clock.elapsed())));
        // Far below the connect limit of 10 s, so that limit cannot be what ended the wait.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void steadyTrickleIsNotCutOff() {
        // The receive limit is the longest wait for data, not for the whole body:
        // an answer that keeps coming stays within it.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QList<QByteArray> chunks = {"{\"ip\":", "\"203.", "0.113", ".77\"", "}"};
        // The join is evaluated before the header block is put in front, so Content-Length counts
        // the body alone.
        chunks.prepend("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                       QByteArray::number(chunks.join().size()) + "\r\nConnection: close\r\n\r\n");
        // The headers and five pieces go out at 150, 300 and so on up to 900 ms. The whole takes
        // more than twice the 400 ms limit, while each gap stays well below it.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            // The timer is a child of the socket, so it cannot fire after the socket is gone.
            auto *timer = new QTimer(socket);
            // The list is shared by reference and used up while sending, so it serves a single
            // connection.
            connect(timer, &QTimer::timeout, socket, [socket, timer, &chunks] {
                if (chunks.isEmpty()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(chunks.takeFirst());
            });
            timer->start(150);
        });
        textServer->on("GET", "/", Answer::text(200, "198.51.100.2"));
        NetworkInfoService service(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())),
                                   textServer->url(), {2s, 400ms});
        QCOMPARE(await(service.fetchPublicIp()), QStringLiteral("203.0.113.77"));
        // Without this check, a lookup that asked the second service needlessly would go
        // unnoticed.
        QCOMPARE(textServer->requests().size(), 0);
    }

    void stalledHandshakeHitsTheConnectLimit() {
        // A server that accepts but never answers the TLS handshake: the request
        // is never sent, so only the connect limit can end the wait.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // Counts the connections: after the limit has struck, the first service must not be tried
        // again.
        QList<QTcpSocket *> accepted;
        qint64 received = 0;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = silent.nextPendingConnection();
            accepted << socket;
            connect(socket, &QTcpSocket::readyRead, this,
                    [&received, socket] { received += socket->readAll().size(); });
        });
        textServer->on("GET", "/", Answer::text(200, "198.51.100.2"));
        // An https address on a plain TCP server: the client opens the handshake and waits for a
        // reply. The limits are the reverse of the stall test, with connect at 300 ms and receive
        // at 10 s.
        NetworkInfoService service(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort())),
                                   textServer->url(), {300ms, 10s});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(service.fetchPublicIp()), QStringLiteral("198.51.100.2"));
        // Below the 10 s receive limit, and in the next line not below the connect limit less 20
        // ms, so it was the connect limit that struck.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(accepted.size(), 1);
        QVERIFY(received > 0); // the handshake was under way
    }
};

// A core application is enough: the tests need an event loop for the sockets and timers, but no
// display.
QTEST_GUILESS_MAIN(NetworkInfoServiceTest)
#include "tst_network_info_service.moc"
