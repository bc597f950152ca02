#pragma once

#include "test_http_server.h"

#include <QSslCertificate>
#include <QSslKey>

// TestHttpServer over TLS with a self-signed certificate for 127.0.0.1, made
// fresh at start with the openssl command (no key is kept in the tree).
class TestHttpsServer : public TestHttpServer {
    Q_OBJECT
public:
    using TestHttpServer::TestHttpServer;

    // False when no certificate could be made or the port cannot be opened.
    bool start();
    QUrl url(const QString &pathAndQuery = QString()) const; // https://127.0.0.1:port/...
    const QSslCertificate &certificate() const { return m_certificate; }
    // Why start() failed, for the test's message.
    const QString &failure() const { return m_failure; }

protected:
    QTcpServer *makeServer() override;

private:
    bool makeCertificate();

    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_failure;
};
