#pragma once

// Setup of the Qt Quick Tests that load the real pages: every QML test file
// gets its own engine and, with it, its own container over an in-memory
// keychain and a scripted local backend. QML reaches the backend as `Backend`.

#include "app/app_fixture.h"
#include "app/app_services.h"
#include "app/qml_plugins.h"
#include "core/theme/theme_qml.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>

#include <list>

class QuickBackend : public QObject {
    Q_OBJECT
public:
    explicit QuickBackend(AppFixture &app, QObject *parent = nullptr) : QObject(parent), m_app(app) {}

    // The standing answer to method + path.
    Q_INVOKABLE void answer(const QString &method, const QString &path, int status, const QString &body,
                            int delayMs = 0) {
        TestHttpServer::Answer a = TestHttpServer::Answer::json(status, body.toUtf8());
        a.delayMs = delayMs;
        m_app.server.on(method.toLatin1(), path.toLatin1(), a);
    }
    // The scripted backend's address for `path` (for probes a page must never load).
    Q_INVOKABLE QString url(const QString &path) const { return m_app.server.url(path).toString(); }
    // Forgets the requests recorded so far.
    Q_INVOKABLE void clearRequests() { m_app.server.clearRequests(); }
    Q_INVOKABLE int requestCount(const QString &path) const { return m_app.requestCount(path.toLatin1()); }
    Q_INVOKABLE int totalRequests() const { return int(m_app.server.requests().size()); }
    Q_INVOKABLE QString lastBody(const QString &path) const {
        return QString::fromStdString(m_app.lastBody(path.toLatin1()).dump());
    }
    // Waits for the session restore to end.
    Q_INVOKABLE bool settle() { return m_app.settle(); }
    Q_INVOKABLE int status() { return int(m_app.auth().status()); }
    // Signs in through the real controller (answers /auth/login and /auth/me).
    Q_INVOKABLE bool signIn(const QString &fullName, const QString &email, const QString &avatarUrl = QString()) {
        m_app.acceptLogins(AppFixture::userJson(fullName, email, avatarUrl));
        testing_support::await(m_app.auth().login(email, QStringLiteral("jelszo123")));
        return m_app.auth().status() == AuthStatus::Authenticated;
    }
    // Signs in as the given /auth/me answer (a JSON object).
    Q_INVOKABLE bool signInWith(const QString &userJson) {
        m_app.acceptLogins(userJson.toUtf8());
        const QString email = QString::fromStdString(nlohmann::ordered_json::parse(userJson.toStdString())["email"]);
        testing_support::await(m_app.auth().login(email, QStringLiteral("jelszo123")));
        return m_app.auth().status() == AuthStatus::Authenticated;
    }
    // A /auth/me answer for the name and address.
    Q_INVOKABLE QString userJson(const QString &fullName, const QString &email) const {
        return QString::fromUtf8(AppFixture::userJson(fullName, email));
    }
    Q_INVOKABLE void signOut() { testing_support::await(m_app.auth().logout()); }
    // The keyboard's Caps Lock from now on: true, false, or null when it cannot
    // be known. Seen at the next key press or focus, as on a real keyboard.
    Q_INVOKABLE void setCapsLock(const QVariant &on) {
        m_app.capsLock->on = on.isNull() || !on.isValid() ? std::nullopt : std::optional<bool>(on.toBool());
    }
    // Puts a picture into the keychain as if it had been picked.
    Q_INVOKABLE void storePicture() {
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        m_app.store->values.insert(QStringLiteral("avatar_image"), QString::fromLatin1(png.toBase64()));
    }

    // A picked picture of one colour (16 x 16), for checks of what is drawn.
    Q_INVOKABLE void storePictureOf(const QColor &color) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_app.store->values.insert(QStringLiteral("avatar_image"), QString::fromLatin1(png.toBase64()));
    }

    // A file of a folder that lives as long as the test's engine.
    Q_INVOKABLE QUrl scratchUrl(const QString &name) const { return QUrl::fromLocalFile(m_scratch.filePath(name)); }
    Q_INVOKABLE QString scratchText(const QString &name) const {
        QFile file(m_scratch.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    AppFixture &m_app;
    QTemporaryDir m_scratch;
};

class QuickSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        m_apps.emplace_back();
        AppFixture &app = m_apps.back();
        AppServices::install(*app.container, *engine);
        engine->rootContext()->setContextProperty(QStringLiteral("Backend"), new QuickBackend(app, engine));
    }

private:
    // Kept to the end: a reply may still arrive for a page a test closed.
    std::list<AppFixture> m_apps;
};
