/*
 * Runs the plain HTTP test server's logic behind TLS, with a throwaway key pair. start() first has
 * the openssl command write a certificate and key, which are loaded into members, and then starts
 * the base server. makeServer() copies both into the TLS configuration, so they must be loaded
 * before it runs. Each failing step leaves its reason in m_failure.
 */
#include "test_https_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

bool TestHttpsServer::makeCertificate() {
    if (!QSslSocket::supportsSsl()) {
        m_failure = QStringLiteral("no TLS backend");
        return false;
    }
    // The folder and the key in it are deleted on return, so both files must be read into memory
    // before then.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return false;
    }
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   keyPath, "-out", certPath, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    // waitForFinished() is also false when openssl cannot be started; the message then ends
    // without any error output.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_failure = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("certificate files missing");
        return false;
    }
    m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    // The algorithm must match the "ec" passed to -newkey, or the key comes out null.
    m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull()) {
        m_failure = QStringLiteral("certificate or key unreadable");
        return false;
    }
    return true;
}

// Not virtual: a call through a TestHttpServer reference would skip the certificate.
bool TestHttpsServer::start() {
    if (m_certificate.isNull() && !makeCertificate()) return false;
    if (!TestHttpServer::start()) {
        m_failure = QStringLiteral("cannot listen");
        return false;
    }
    return true;
}

QUrl TestHttpsServer::url(const QString &pathAndQuery) const {
    // The path goes in last, so an escape in it such as %20 is not taken for a placeholder.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

QTcpServer *TestHttpsServer::makeServer() {
    auto *server = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(m_certificate);
    config.setPrivateKey(m_key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    return server;
}
