/*
 * Answers HTTP requests on a loopback port with replies set up beforehand or computed by a
 * handler. Bytes from each socket gather in that socket's buffer until a whole request is there,
 * which is then recorded, announced with requestReceived and answered. Replies are looked up by
 * method and path, leaving out the query. Call start() before url(), since the port is chosen
 * there, and keep the event loop running, since connections and data arrive through Qt signals.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

TestHttpServer::Answer TestHttpServer::Answer::json(int status, const QByteArray &body) {
    Answer a;
    a.status = status;
    a.headers = {{"Content-Type", "application/json"}};
    a.body = body;
    return a;
}

TestHttpServer::Answer TestHttpServer::Answer::text(int status, const QByteArray &body, const QByteArray &contentType) {
    Answer a;
    a.status = status;
    a.headers = {{"Content-Type", contentType}};
    a.body = body;
    return a;
}

TestHttpServer::Answer TestHttpServer::Answer::stalled() {
    Answer a;
    a.stall = true;
    return a;
}

TestHttpServer::Answer TestHttpServer::Answer::dropped() {
    Answer a;
    a.drop = true;
    return a;
}

// Returns the first match. A missing header and an empty one both give an empty value; hasHeader
// tells them apart.
QByteArray TestHttpServer::Request::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent) {}

// Sockets are aborted while m_buffers still exists, because their disconnected handlers use it.
TestHttpServer::~TestHttpServer() { closeAll(); }

QTcpServer *TestHttpServer::makeServer() { return new QTcpServer(this); }

bool TestHttpServer::start() {
    m_server = makeServer();
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    // Port 0 lets the system pick a free port, so servers running side by side don't collide.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const { return m_server ? m_server->serverPort() : 0; }

QUrl TestHttpServer::url(const QString &pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void TestHttpServer::on(const QByteArray &method, const QByteArray &path, Answer answer) {
    m_standing.insert(key(method, path), std::move(answer));
}

void TestHttpServer::enqueue(const QByteArray &method, const QByteArray &path, Answer answer) {
    m_queued[key(method, path)].append(std::move(answer));
}

void TestHttpServer::onRequest(const QByteArray &method, const QByteArray &path,
                               std::function<Answer(const Request &)> handler) {
    m_handlers.insert(key(method, path), std::move(handler));
}

void TestHttpServer::closeAll() {
    // abort() emits disconnected at once; that handler changes m_buffers but not m_sockets, so
    // this loop stays valid.
    for (const auto &s : m_sockets)
        if (s) s->abort();
    m_sockets.clear();
    m_buffers.clear();
}

// Closed sockets stay listed until closeAll, so the state is checked instead of counting entries.
int TestHttpServer::openConnections() const {
    int open = 0;
    for (const auto &s : m_sockets)
        if (s && s->state() == QAbstractSocket::ConnectedState) ++open;
    return open;
}

void TestHttpServer::accept() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Data that came in before readyRead was connected would not be signalled again, so it is
        // read here.
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may hold several requests or part of one. An incomplete request stays in the buffer
    // for the next readyRead.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        // Splitting at '\n' leaves a '\r' that trimmed() removes. "GET /a?x=1 HTTP/1.1" gives path
        // "/a" and query "x=1".
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        // Stays 0 without a Content-Length header, so such a request is taken to have no body.
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and length 10, parsing waits for
        // 64 bytes.
        if (buffer.size() < headerEnd + 4 + length) return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        emit requestReceived();
        respond(socket, request);
        // A dropped answer aborts the socket, and its disconnect handler frees `buffer`.
        if (!m_buffers.contains(socket)) return;
    }
}

// A queued answer is used once and goes before a handler, which goes before a standing answer.
// With a 500 queued over a standing 200, the first request gets 500 and the next 200.
TestHttpServer::Answer TestHttpServer::answerFor(const Request &request) {
    const QByteArray k = key(request.method, request.path);
    auto queued = m_queued.find(k);
    if (queued != m_queued.end() && !queued->isEmpty()) return queued->takeFirst();
    if (auto h = m_handlers.find(k); h != m_handlers.end()) return (*h)(request);
    if (auto s = m_standing.find(k); s != m_standing.end()) return *s;
    return Answer::json(404, R"({"detail":"Not Found"})");
}

void TestHttpServer::respond(QTcpSocket *socket, const Request &request) {
    const Answer answer = answerFor(request);
    // The socket stays open without a reply, so the client is left waiting.
    if (answer.stall) return;
    if (answer.drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    for (const auto &h : answer.headers) out += h.first + ": " + h.second + "\r\n";
    // Taken from the full body before any cut below, so a cut reply promises more bytes than it
    // sends.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += answer.body;
    // Counts from the status line, not the body: 10 sends just "HTTP/1.1 2". A negative value
    // sends everything.
    if (answer.stallAfterBytes >= 0) out = out.left(answer.stallAfterBytes);
    // The client may disconnect during the delay and the socket be deleted, which turns the guard
    // null.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, out, closeAfter = answer.stallAfterBytes < 0] {
        if (!guard) return;
        guard->write(out);
        // disconnectFromHost() sends pending bytes first, where abort() would discard them. A cut
        // reply skips this and keeps the connection open.
        if (closeAfter) guard->disconnectFromHost();
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, this, send);
    else
        send();
}
