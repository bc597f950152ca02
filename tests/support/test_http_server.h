#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// In-process HTTP server on 127.0.0.1 for tests: scripted answers per method and
// path, and a record of every request with its raw headers and body.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0; // wait before answering
        bool stall = false; // never answer (the connection stays open)
        bool drop = false; // close the connection without an answer
        int stallAfterBytes = -1; // send this many bytes of the answer, then stall

        static Answer json(int status, const QByteArray &body);
        static Answer text(int status, const QByteArray &body,
                           const QByteArray &contentType = "text/plain; charset=utf-8");
        static Answer stalled();
        static Answer dropped();
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path with query, as sent
        QByteArray path; // without the query
        QByteArray query;
        QList<QPair<QByteArray, QByteArray>> headers; // in wire order, names as sent
        QByteArray body; // raw bytes
        QByteArray header(const QByteArray &name) const; // case-insensitive, first match
        bool hasHeader(const QByteArray &name) const;
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 at an ephemeral port; false if it cannot.
    bool start();
    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QString()) const; // http://127.0.0.1:port/...

    // The answer for every request to method+path (the path without query).
    void on(const QByteArray &method, const QByteArray &path, Answer answer);
    // One-shot answers, used in order before the standing one.
    void enqueue(const QByteArray &method, const QByteArray &path, Answer answer);
    // Builds answers from the request (for checks that depend on what came in).
    void onRequest(const QByteArray &method, const QByteArray &path, std::function<Answer(const Request &)> handler);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Closes every open connection, stalled ones included.
    void closeAll();
    // Connections that are still open (closed ones count once their socket is gone).
    int openConnections() const;

signals:
    void requestReceived();

protected:
    // Overridden by the TLS variant to wrap accepted sockets.
    virtual QTcpServer *makeServer();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    Answer answerFor(const Request &request);
    static QByteArray key(const QByteArray &method, const QByteArray &path) { return method + ' ' + path; }

    QTcpServer *m_server = nullptr;
    QMap<QByteArray, Answer> m_standing;
    QMap<QByteArray, QList<Answer>> m_queued;
    QMap<QByteArray, std::function<Answer(const Request &)>> m_handlers;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
};
