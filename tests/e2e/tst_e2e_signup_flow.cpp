// The whole way through, as a person would go: the app's own start-up and
// window, a real veltrincrm-devserver, the real keychain (gnome-keyring on a
// private bus, see run_e2e.sh). Only the screens are driven, by mouse clicks and
// key presses on the window; the server and the keychain are checked from
// outside (its database, secret-tool).
//
// A "restart" destroys the engine and the container and runs the start-up
// again in this process: nothing of the first run survives but the keychain
// and the server. Once, the shipped veltrincrm executable itself is started
// in between, to show that its own start-up restores the stored session too.
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "app/startup.h"
#include "async_test.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"
#include "test_http_server.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <signal.h>
#include <sys/prctl.h>

#include <memory>
#include <optional>

using nlohmann::ordered_json;

namespace {

constexpr int kPageTimeoutMs = 20000; // a page change that includes a request
constexpr int kQuickTimeoutMs = 5000; // focus, text, a transition

const QString kFullName = QStringLiteral("Kovács Árvíztűrő");
const QString kRenamed = QStringLiteral("Kovács Tünde");
const QString kEmail = QStringLiteral("kovacs.e2e@example.com");
const QString kPassword = QStringLiteral("Titkos-jelszo-42");
// What the public-IP lookup answers (a documentation address).
const QByteArray kPublicIp = "203.0.113.7";
// A 1 x 1 PNG, as the avatar picker stores pictures (Base64 of the file).
const QByteArray kAvatarBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

QString greetingFor(const QString &name) { return QStringLiteral("Szia, ") + name + QStringLiteral("! 👋"); }

// --- keychain, from outside ---------------------------------------------------

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

ToolRun secretTool(const QStringList &arguments, const QByteArray &input = {}) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(5000)) return {};
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput()};
}

// QtKeychain's entries: attribute "server" is the service, "user" the key.
std::optional<QByteArray> keychainValue(const QString &key) {
    const ToolRun run = secretTool({"lookup", "server", "VeltrinCRM", "user", key});
    if (run.exitCode != 0) return std::nullopt;
    return run.output;
}

bool storeInKeychain(const QString &key, const QByteArray &value) {
    // type=plaintext: what QtKeychain reads back as text.
    return secretTool({"store", "--label=e2e", "server", "VeltrinCRM", "user", key, "type", "plaintext"}, value)
               .exitCode == 0;
}

void clearKeychain() {
    for (const char *key : {"access_token", "auth_user", "avatar_image", "theme_mode", "device_id"})
        secretTool({"clear", "server", "VeltrinCRM", "user", key});
}

// --- the server's database, read-only -----------------------------------------

struct SessionRow {
    QString id;
    QString deviceId;
    QString ipAddress;
    QString platform;
    qint64 createdAt = 0;
    qint64 lastSeen = 0;
    bool open = false;
};

struct UserRow {
    bool verified = false;
    QString fullName;
};

class ServerDatabase {
public:
    explicit ServerDatabase(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 3000);
    }
    ~ServerDatabase() { sqlite3_close(m_db); }
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    bool isOpen() const { return m_db != nullptr; }

    std::optional<UserRow> user(const QString &email) {
        Query q(m_db, "SELECT email_verified, full_name FROM users WHERE email = ?", email);
        if (!q.next()) return std::nullopt;
        return UserRow{q.integer(0) != 0, q.text(1)};
    }

    QList<SessionRow> sessions(const QString &email) {
        QList<SessionRow> rows;
        Query q(m_db,
                "SELECT s.id, s.device_id, s.ip_address, s.platform, s.created_at, s.last_seen, s.revoked_at IS NULL "
                "FROM sessions s JOIN users u ON u.id = s.user_id WHERE u.email = ? ORDER BY s.created_at",
                email);
        while (q.next())
            rows.append({q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4), q.integer(5), q.integer(6) != 0});
        return rows;
    }

private:
    class Query {
    public:
        Query(sqlite3 *db, const char *sql, const QString &parameter) {
            if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) return;
            const QByteArray bytes = parameter.toUtf8();
            sqlite3_bind_text(m_stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        ~Query() { sqlite3_finalize(m_stmt); }
        bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
        qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
        QString text(int column) const {
            const auto *raw = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            return raw ? QString::fromUtf8(raw) : QString();
        }

    private:
        sqlite3_stmt *m_stmt = nullptr;
    };

    sqlite3 *m_db = nullptr;
};

// --- plain HTTP, from outside ---------------------------------------------------

struct HttpResult {
    int status = 0;
    QByteArray body;
};

HttpResult httpCall(QNetworkAccessManager &manager, const QByteArray &verb, const QUrl &url,
                    const QByteArray &body = {}, const QByteArray &bearer = {}) {
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    testing_support::waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(15));
    HttpResult result;
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

// --- the window's items -----------------------------------------------------------

// Depth first over the visual tree and the object tree (popups and the
// content of aliased default properties hang off either).
QQuickItem *findItem(QObject *root, const QString &name) {
    if (!root) return nullptr;
    const auto visit = [&](QObject *child) -> QQuickItem * {
        auto *item = qobject_cast<QQuickItem *>(child);
        if (item && item->objectName() == name) return item;
        return findItem(child, name);
    };
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = visit(child)) return found;
    }
    for (QObject *child : root->children())
        if (QQuickItem *found = visit(child)) return found;
    return nullptr;
}

// True when `item` and every visual ancestor is visible.
bool isShown(const QQuickItem *item) { return item && item->isVisible() && item->opacity() > 0; }

void collectTexts(QQuickItem *item, QStringList &out) {
    if (!item || !item->isVisible()) return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && item->metaObject()->indexOfProperty("font") >= 0)
        out << text.toString();
    for (QQuickItem *child : item->childItems()) collectTexts(child, out);
}

} // namespace

class EndToEndSignupFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QProcess m_server;
    QByteArray m_serverOutput;
    QUrl m_serverUrl;
    QString m_dbPath;
    TestHttpServer m_ipLookup;
    QNetworkAccessManager m_http;

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;

    bool m_failedBefore = false;
    QByteArray m_deviceId;
    qint64 m_lastSeenBeforeRestart = 0;
    qint64 m_restartedAtMicros = 0;
    QString m_sessionId;

    // The app's start-up, as main() runs it, with the settings on its command line.
    bool startApp() {
        const QStringList arguments = {QStringLiteral("veltrincrm"),
                                       QStringLiteral("--api-base-url"), m_serverUrl.toString(),
                                       QStringLiteral("--ip-lookup-json-url"), m_ipLookup.url("/json").toString(),
                                       QStringLiteral("--ip-lookup-text-url"), m_ipLookup.url("/text").toString()};
        QString error;
        const std::optional<AppSettings> settings =
            AppSettings::parse(arguments, QProcessEnvironment::systemEnvironment(), &error);
        if (!settings) {
            qWarning("settings rejected: %s", qPrintable(error));
            return false;
        }
        AppSettings::setCurrent(*settings);

        const StartupEnvironment environment = startupEnvironment(*settings);
        StartupInfo info;
        try {
            info = testing_support::await(collectStartupInfo(environment), std::chrono::seconds(40));
        } catch (const std::exception &e) {
            qWarning("start-up collection: %s", e.what());
            return false;
        }

        m_container = std::make_unique<ProviderContainer>(startupOverrides(info));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        if (!startCrmApp(*m_container, *m_engine)) return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window, 10000);
    }

    void stopApp() {
        QPointer<QQuickWindow> window = m_window;
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        m_container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (window) qWarning("the window outlived its engine");
    }

    QQuickItem *pageStack() const {
        return m_window ? m_window->property("pages").value<QQuickItem *>() : nullptr;
    }

    QQuickItem *currentPage() const {
        QQuickItem *stack = pageStack();
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    // Which page is shown, once no transition runs, by the page's own name.
    QString shownPage() const {
        QQuickItem *stack = pageStack();
        if (!stack || stack->property("busy").toBool()) return QStringLiteral("(changing)");
        QQuickItem *page = currentPage();
        if (!page) return QStringLiteral("(none)");
        static const QMap<QString, QString> pages = {
            {"splashScreen", "splash"},        {"homeScreen", "home"},   {"verifyEmailScreen", "verify-email"},
            {"registerScreen", "register"},    {"loginScreen", "login"}, {"forgotPasswordScreen", "forgot-password"},
            {"profileScreen", "profile"}};
        return pages.value(page->objectName(), QStringLiteral("(unknown: %1)").arg(page->objectName()));
    }

    QQuickItem *pageItem(const QString &name) const { return findItem(currentPage(), name); }

    QStringList pageTexts() const {
        QStringList texts;
        collectTexts(currentPage(), texts);
        return texts;
    }

    // A real click at the item's centre, through the window.
    bool click(QQuickItem *item) {
        if (!item || !m_window) return false;
        if (!isShown(item) || !item->isEnabled()) {
            qWarning("%s is not clickable (visible %d, enabled %d)", qPrintable(item->objectName()),
                     item->isVisible(), item->isEnabled());
            return false;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!QRectF(0, 0, m_window->width(), m_window->height()).contains(centre)) {
            qWarning("%s lies outside the window", qPrintable(item->objectName()));
            return false;
        }
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Clicks into a form field's input and types `text` key by key.
    bool typeInto(const QString &fieldName, const QString &text) {
        QQuickItem *field = pageItem(fieldName);
        QQuickItem *input = field ? field->property("input").value<QQuickItem *>() : nullptr;
        QQuickItem *editor = input ? input->property("field").value<QQuickItem *>() : nullptr;
        if (!editor) {
            qWarning("no input found in %s", qPrintable(fieldName));
            return false;
        }
        if (!click(editor)) return false;
        if (!QTest::qWaitFor([&] { return editor->hasActiveFocus(); }, kQuickTimeoutMs)) {
            qWarning("%s did not take the focus", qPrintable(fieldName));
            return false;
        }
        for (const QChar c : text) {
            const Qt::Key key = c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, m_window, key, QString(c), Qt::NoModifier);
        }
        if (editor->property("text").toString() != text) {
            qWarning("%s holds \"%s\"", qPrintable(fieldName), qPrintable(editor->property("text").toString()));
            return false;
        }
        return true;
    }

    ordered_json outbox() {
        const HttpResult result = httpCall(m_http, "GET", m_serverUrl.resolved(QUrl("/dev/outbox")));
        if (result.status != 200) return ordered_json();
        return ordered_json::parse(result.body.constData(), result.body.constData() + result.body.size(), nullptr,
                                   false);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through run_e2e.sh");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty(), "secret-tool missing");
        const QString serverPath = qEnvironmentVariable("VELTRIN_E2E_DEVSERVER");
        QVERIFY2(QFileInfo(serverPath).isExecutable(), "VELTRIN_E2E_DEVSERVER must name veltrincrm-devserver");
        QVERIFY(m_scratch.isValid());

        // A fresh server on a free port with its own database.
        m_dbPath = m_scratch.filePath(QStringLiteral("devserver.sqlite3"));
        connect(&m_server, &QProcess::readyReadStandardOutput, this,
                [this] { m_serverOutput += m_server.readAllStandardOutput(); });
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Gone with this process, also when it crashes.
        m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start(serverPath, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), m_dbPath});
        QVERIFY2(m_server.waitForStarted(5000), qPrintable(m_server.errorString()));
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QTRY_VERIFY_WITH_TIMEOUT(listening.match(QString::fromUtf8(m_serverOutput)).hasMatch() ||
                                     m_server.state() == QProcess::NotRunning,
                                 15000);
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_serverOutput));
        QVERIFY2(match.hasMatch(), m_serverOutput.constData());
        m_serverUrl = QUrl(match.captured(1));

        // The public-IP lookup, answered locally: no outside service.
        QVERIFY(m_ipLookup.start());
        m_ipLookup.on("GET", "/json", TestHttpServer::Answer::json(200, R"({"ip":")" + kPublicIp + R"("})"));
        m_ipLookup.on("GET", "/text", TestHttpServer::Answer::text(200, "198.51.100.9\n"));

        // An empty keychain but for a theme chosen earlier, which sign-out must keep.
        clearKeychain();
        QVERIFY(storeInKeychain(QStringLiteral("theme_mode"), "dark"));
    }

    void init() {
        if (m_failedBefore) QSKIP("an earlier step failed");
    }

    void cleanup() {
        if (!QTest::currentTestFailed()) return;
        m_failedBefore = true;
        qWarning() << "page:" << shownPage() << "texts:" << pageTexts();
        qWarning("server said:\n%s", m_serverOutput.constData());
    }

    void cleanupTestCase() {
        stopApp();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(2000);
            }
        }
    }

    void firstStartShowsSignIn() {
        QVERIFY(startApp());
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("login"), kPageTimeoutMs);

        // The device identity is made at the first start and kept in the keychain.
        const std::optional<QByteArray> deviceId = keychainValue(QStringLiteral("device_id"));
        QVERIFY(deviceId);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(*deviceId)).hasMatch(),
                 deviceId->constData());
        m_deviceId = *deviceId;
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
    }

    void registerAccount() {
        QVERIFY(click(pageItem(QStringLiteral("registerLink"))));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("register"), kQuickTimeoutMs);

        QVERIFY(typeInto(QStringLiteral("nameField"), kFullName));
        QVERIFY(typeInto(QStringLiteral("emailField"), kEmail));
        QVERIFY(typeInto(QStringLiteral("passwordField"), kPassword));
        QVERIFY(typeInto(QStringLiteral("confirmField"), kPassword));
        QVERIFY(click(pageItem(QStringLiteral("submitButton"))));

        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("verify-email"), kPageTimeoutMs);
        QQuickItem *address = pageItem(QStringLiteral("addressText"));
        QVERIFY(address);
        QCOMPARE(address->property("text").toString(), kEmail);

        ServerDatabase db(m_dbPath);
        QVERIFY(db.isOpen());
        const std::optional<UserRow> user = db.user(kEmail);
        QVERIFY2(user, "the server has no such user");
        QCOMPARE(user->fullName, kFullName);
        QVERIFY(!user->verified);
        QVERIFY(!keychainValue(QStringLiteral("access_token"))); // registering does not sign in
    }

    void signInIsRefusedUntilConfirmed() {
        QVERIFY(click(pageItem(QStringLiteral("proceedButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("login"), kQuickTimeoutMs);
        QVERIFY(typeInto(QStringLiteral("emailField"), kEmail));
        QVERIFY(typeInto(QStringLiteral("passwordField"), kPassword));
        QVERIFY(click(pageItem(QStringLiteral("submitButton"))));

        // The server's own message reaches the snack bar; the page stays.
        QTRY_VERIFY_WITH_TIMEOUT(pageTexts().join(u'\n').contains(QStringLiteral("még nincs megerősítve")),
                                 kPageTimeoutMs);
        QCOMPARE(shownPage(), QStringLiteral("login"));
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
        ServerDatabase db(m_dbPath);
        QVERIFY(db.sessions(kEmail).isEmpty());
    }

    void confirmFromTheOutbox() {
        const ordered_json mails = outbox();
        QVERIFY2(mails.is_array(), "no outbox");
        std::optional<std::string> link;
        int toUs = 0;
        for (const auto &mail : mails) {
            if (mail.value("to", "") != kEmail.toStdString()) continue;
            ++toUs;
            link = mail.value("link", "");
        }
        QCOMPARE(toUs, 1);
        QVERIFY(link && !link->empty());
        // The link as the mail shows it, opened like a browser would.
        const HttpResult opened = httpCall(m_http, "GET", QUrl(QString::fromStdString(*link)));
        QCOMPARE(opened.status, 200);

        ServerDatabase db(m_dbPath);
        const std::optional<UserRow> user = db.user(kEmail);
        QVERIFY(user);
        QVERIFY(user->verified);
    }

    void signInShowsHome() {
        // The fields still hold what was typed; the same button again.
        QCOMPARE(shownPage(), QStringLiteral("login"));
        QCOMPARE(pageItem(QStringLiteral("emailField"))->property("text").toString(), kEmail);
        QVERIFY(click(pageItem(QStringLiteral("submitButton"))));

        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);
        QQuickItem *greeting = pageItem(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_COMPARE_WITH_TIMEOUT(greeting->property("text").toString(), greetingFor(kFullName), kQuickTimeoutMs);

        // The session in the keychain...
        const std::optional<QByteArray> token = keychainValue(QStringLiteral("access_token"));
        QVERIFY(token);
        QCOMPARE(token->count('.'), 2);
        const std::optional<QByteArray> user = keychainValue(QStringLiteral("auth_user"));
        QVERIFY(user);
        const ordered_json stored = ordered_json::parse(user->constData(), user->constData() + user->size(), nullptr, false);
        QVERIFY2(stored.is_object(), user->constData());
        QCOMPARE(QString::fromStdString(stored.value("email", "")), kEmail);
        QCOMPARE(QString::fromStdString(stored.value("full_name", "")), kFullName);
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));

        // ...and one on the server, recorded from this device and address.
        ServerDatabase db(m_dbPath);
        const QList<SessionRow> sessions = db.sessions(kEmail);
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions[0].open);
        QCOMPARE(sessions[0].deviceId.toLatin1(), m_deviceId);
        QCOMPARE(sessions[0].ipAddress.toLatin1(), kPublicIp);
        QCOMPARE(sessions[0].platform, QStringLiteral("linux"));
        m_sessionId = sessions[0].id;
    }

    // The shipped executable, started as a person starts it, restores the
    // stored session: its /auth/me reaches the server with the stored token.
    void realExecutableRestoresTheStoredSession() {
        const QString appPath = qEnvironmentVariable("VELTRIN_E2E_APP");
        QVERIFY2(QFileInfo(appPath).isExecutable(), "VELTRIN_E2E_APP must name veltrincrm");
        stopApp();
        qint64 before = 0;
        {
            ServerDatabase db(m_dbPath);
            const QList<SessionRow> sessions = db.sessions(kEmail);
            QCOMPARE(sessions.size(), 1);
            before = sessions[0].lastSeen;
        }

        QProcess app;
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        app.start(appPath, {QStringLiteral("--api-base-url"), m_serverUrl.toString(),
                            QStringLiteral("--ip-lookup-json-url"), m_ipLookup.url("/json").toString(),
                            QStringLiteral("--ip-lookup-text-url"), m_ipLookup.url("/text").toString()});
        QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));
        const auto touched = [&] {
            ServerDatabase db(m_dbPath);
            const QList<SessionRow> sessions = db.sessions(kEmail);
            return sessions.size() == 1 && sessions[0].id == m_sessionId && sessions[0].lastSeen > before;
        };
        const bool seen = QTest::qWaitFor([&] { return touched() || app.state() == QProcess::NotRunning; },
                                          kPageTimeoutMs);
        const bool stillRunning = app.state() == QProcess::Running;
        app.terminate();
        if (!app.waitForFinished(5000)) {
            app.kill();
            app.waitForFinished(2000);
        }
        const QByteArray output = app.readAll();
        QVERIFY2(stillRunning, output.constData());
        QVERIFY2(seen && touched(),
                 qPrintable(QStringLiteral("the server never saw the stored token; the app wrote: ") +
                            QString::fromLocal8Bit(output)));

        // Still the same session and the same device: nothing was signed in anew.
        ServerDatabase db(m_dbPath);
        QCOMPARE(db.sessions(kEmail).size(), 1);
        QVERIFY(keychainValue(QStringLiteral("access_token")));
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));
    }

    void restartLandsOnHomeAfterAskingTheServer() {
        // Changed behind the app's back: only a fresh /auth/me shows the new
        // name, and only the stored picture shows the avatar.
        const QByteArray token = keychainValue(QStringLiteral("access_token")).value_or(QByteArray());
        QVERIFY(!token.isEmpty());
        const HttpResult renamed = httpCall(m_http, "PATCH", m_serverUrl.resolved(QUrl("/users/me")),
                                            QByteArray::fromStdString(ordered_json{{"full_name", kRenamed.toStdString()}}.dump()),
                                            token);
        QVERIFY2(renamed.status == 200, renamed.body.constData());
        QVERIFY(storeInKeychain(QStringLiteral("avatar_image"), kAvatarBase64));
        {
            ServerDatabase db(m_dbPath);
            const QList<SessionRow> sessions = db.sessions(kEmail);
            QCOMPARE(sessions.size(), 1);
            m_lastSeenBeforeRestart = sessions[0].lastSeen;
        }

        stopApp();
        QVERIFY(!m_window);
        QTest::qWait(5); // the server's clock has moved on past the last touch
        m_restartedAtMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
        QVERIFY(startApp());

        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);
        QQuickItem *greeting = pageItem(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_COMPARE_WITH_TIMEOUT(greeting->property("text").toString(), greetingFor(kRenamed), kQuickTimeoutMs);
        // The stored picture, decoded, in place of the initials.
        QQuickItem *picture = pageItem(QStringLiteral("avatarImage"));
        QVERIFY(picture);
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("source").toUrl().toString(),
                                  QStringLiteral("data:image/png;base64,") + QString::fromLatin1(kAvatarBase64),
                                  kQuickTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 1 /* Image.Ready */, kQuickTimeoutMs);
        QQuickItem *initials = pageItem(QStringLiteral("avatarInitials"));
        QVERIFY(initials);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(initials), kQuickTimeoutMs);
        // Drawn through a round mask when the page has one, else by the image itself.
        QQuickItem *masked = pageItem(QStringLiteral("avatarPicture"));
        QVERIFY(isShown(masked ? masked : picture));

        // The server saw the stored session's token again after the restart
        // (every authenticated call stamps last_seen), and no new sign-in.
        ServerDatabase db(m_dbPath);
        const QList<SessionRow> sessions = db.sessions(kEmail);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].id, m_sessionId);
        QVERIFY(sessions[0].open);
        QVERIFY2(sessions[0].lastSeen > m_lastSeenBeforeRestart,
                 qPrintable(QStringLiteral("%1 <= %2").arg(sessions[0].lastSeen).arg(m_lastSeenBeforeRestart)));
        QVERIFY(sessions[0].lastSeen >= m_restartedAtMicros);

        // The fresh user replaced the cached one.
        const std::optional<QByteArray> user = keychainValue(QStringLiteral("auth_user"));
        QVERIFY(user);
        const ordered_json stored = ordered_json::parse(user->constData(), user->constData() + user->size(), nullptr, false);
        QCOMPARE(QString::fromStdString(stored.value("full_name", "")), kRenamed);
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));
    }

    void signOutLandsOnSignInAndClearsTheSession() {
        QVERIFY(click(pageItem(QStringLiteral("signOutButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("login"), kPageTimeoutMs);

        QTRY_VERIFY_WITH_TIMEOUT(!keychainValue(QStringLiteral("access_token")), kQuickTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!keychainValue(QStringLiteral("auth_user")), kQuickTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!keychainValue(QStringLiteral("avatar_image")), kQuickTimeoutMs);
        // What belongs to the machine, not to the session, stays.
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));
        QCOMPARE(keychainValue(QStringLiteral("theme_mode")), std::optional<QByteArray>("dark"));
    }

    void restartAfterSignOutShowsSignIn() {
        stopApp();
        QVERIFY(startApp());
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("login"), kPageTimeoutMs);
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));
    }
};

QTEST_MAIN(EndToEndSignupFlow)
#include "tst_e2e_signup_flow.moc"
