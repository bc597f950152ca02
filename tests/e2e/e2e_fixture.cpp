/*
 * Runs the real client inside the test process against a development server in a process of its
 * own. startBackend has to come first: it starts the server and a local IP lookup and clears the
 * keychain entries. startApp then goes through the program's own start-up, and the page, sheet and
 * dialog helpers work its window with simulated clicks and keys. Results can be checked from
 * outside through HTTP, the server's database, the keychain and the clipboard. stopApp leaves the
 * server running, while stopBackend ends both.
 */
#include "e2e_fixture.h"

#include "app/crm_app.h"
#include "app/startup.h"
#include "async_test.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QMimeData>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>

namespace e2e {

QString greetingFor(const QString &name) { return QStringLiteral("Szia, ") + name + QStringLiteral("! 👋"); }

// --- authenticator codes -------------------------------------------------------------

std::optional<QByteArray> base32Decode(const QString &text) {
    // The position in this text is the five-bit value: A is 0, Z is 25, 2 is 26 and 7 is 31.
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    // Holds the bits not yet written in its low end, with their number in bits. At most seven are
    // left after a character, so what shifts out at the top of the 32 bits has already been
    // written.
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'=') continue;
        // The ASCII test comes first because char() would cut a wider character down to a byte
        // that might pass for a letter.
        const int value = c.unicode() < 0x80 ? alphabet.indexOf(char(c.toUpper().unicode())) : -1;
        // A foreign character gives nullopt, whereas an empty text gives an empty array.
        if (value < 0) return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        // For "MY" the values 12 and 24 make 01100 11000. The upper eight bits, 01100110, are
        // written as 0x66 and two bits wait for the next character.
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    // Fewer than eight bits left over are only the filling of the last character and are dropped.
    return out;
}

// The time-based one-time code of RFC 6238 with HMAC-SHA-1, periods of 30 seconds and six digits.
QString totp(const QByteArray &key, qint64 unixSeconds) {
    QByteArray counter(8, '\0');
    // The message is the number of whole periods as eight bytes, highest first: second 59 gives 1,
    // second 60 gives 2.
    qToBigEndian(quint64(unixSeconds / 30), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits of the last byte choose a start from 0 to 15. The MAC has 20 bytes, so the
    // four bytes read end at index 18 at the latest.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    // The mask clears the sign bit, and the uchar casts keep bytes from 0x80 up from spreading
    // ones over the higher bits.
    const quint32 value = (quint32(uchar(mac.at(offset)) & 0x7f) << 24) | (quint32(uchar(mac.at(offset + 1))) << 16) |
                          (quint32(uchar(mac.at(offset + 2))) << 8) | quint32(uchar(mac.at(offset + 3)));
    // Leading zeros belong to the code: 1234 becomes 001234.
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

QString totpNow(const QString &secret) {
    const std::optional<QByteArray> key = base32Decode(secret);
    // A key that cannot be decoded or is empty gives an empty text instead of a code that looks
    // usable.
    if (!key || key->isEmpty()) return {};
    // The code belongs to the period of this moment, so callers should fetch it right before they
    // type it.
    return totp(*key, QDateTime::currentSecsSinceEpoch());
}

// --- keychain ---------------------------------------------------------------------

ToolRun secretTool(const QStringList &arguments, const QByteArray &input) {
    QProcess tool;
    // Standard output is the looked-up value itself, so messages on the error channel must not be
    // mixed in.
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(5000)) return {};
    tool.write(input);
    // When storing, secret-tool reads the secret up to the end of its input; with the channel left
    // open it would keep waiting.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        // Waits once more after the kill so that the local QProcess is not destroyed while its
        // process still runs.
        tool.waitForFinished(2000);
        return {};
    }
    // A crashed process has no meaningful exit code, so -1 stands in and cannot be taken for
    // success.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput()};
}

std::optional<QByteArray> keychainValue(const QString &key) {
    const ToolRun run = secretTool({"lookup", "server", "VeltrinCRM", "user", key});
    // A missing entry and a failed run of the tool look the same to the caller.
    if (run.exitCode != 0) return std::nullopt;
    return run.output;
}

std::optional<QByteArray> awaitKeychainValue(const QString &key) {
    // Each poll runs secret-tool again and leaves its answer here. Between polls the event loop
    // runs, which the client needs to do its own storing, as it lives in this process.
    std::optional<QByteArray> value;
    // Whether it came is in `value`: the caller tells "absent" from a value.
    (void)QTest::qWaitFor([&] { return (value = keychainValue(key)).has_value(); }, kQuickTimeoutMs);
    return value;
}

bool storeInKeychain(const QString &key, const QByteArray &value) {
    // type=plaintext: what QtKeychain reads back as text.
    return secretTool({"store", "--label=e2e", "server", "VeltrinCRM", "user", key, "type", "plaintext"}, value)
               .exitCode == 0;
}

void clearKeychain() {
    // The keys are listed by hand: one that the program stores but that is missing here would keep
    // its value from one run to the next. The exit code is ignored, since an entry that does not
    // exist is no failure.
    for (const char *key : {"access_token", "auth_user", "avatar_image", "theme_mode", "device_id"})
        secretTool({"clear", "server", "VeltrinCRM", "user", key});
}

// --- the server's database ------------------------------------------------------------

namespace {

// One prepared statement with one text parameter, released with the object. If the database is
// closed or the SQL is refused, m_stmt stays null and next() returns false, so callers simply see
// no rows. The column getters may be called only after next() returned true.
class Query {
public:
    Query(sqlite3 *db, const char *sql, const QString &parameter) {
        if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) return;
        const QByteArray bytes = parameter.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take a copy, because bytes is gone when the constructor
        // returns and the statement is run later.
        sqlite3_bind_text(m_stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    // A copy would finalise the same statement twice.
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const {
        // SQL NULL arrives as a null pointer and becomes a null QString. The pointer holds only
        // until the next step, so the text is copied at once.
        const auto *raw = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return raw ? QString::fromUtf8(raw) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

ServerDatabase::ServerDatabase(const QString &path) {
    // Read-only: the tests cannot disturb the server's data, and a wrong path does not create an
    // empty file.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed. The null
        // afterwards tells Query that there is no database.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // The server writes to the same file from its own process, so a lock is waited out for up to
    // three seconds instead of failing the query at once.
    sqlite3_busy_timeout(m_db, 3000);
}

ServerDatabase::~ServerDatabase() { sqlite3_close(m_db); }

// nullopt means that no row came back, which is also the answer when the database could not be
// opened.
std::optional<UserRow> ServerDatabase::user(const QString &email) {
    Query q(m_db, "SELECT email_verified, full_name, two_factor_enabled FROM users WHERE email = ?", email);
    if (!q.next()) return std::nullopt;
    return UserRow{q.integer(0) != 0, q.text(1), q.integer(2) != 0};
}

// Lists the sessions oldest first, revoked ones included; the last field is true while revoked_at
// is NULL, that is while the session is valid.
QList<SessionRow> ServerDatabase::sessions(const QString &email) {
    QList<SessionRow> rows;
    Query q(m_db,
            "SELECT s.id, s.device_id, s.ip_address, s.platform, s.created_at, s.last_seen, s.revoked_at IS NULL "
            "FROM sessions s JOIN users u ON u.id = s.user_id WHERE u.email = ? ORDER BY s.created_at",
            email);
    // The values follow the order of the SELECT list, so the list, these indexes and the members
    // of SessionRow have to change together.
    while (q.next())
        rows.append({q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4), q.integer(5), q.integer(6) != 0});
    return rows;
}

// --- HTTP ---------------------------------------------------------------------------

ordered_json HttpResult::json() const {
    // The last argument turns exceptions off: a body that is not JSON gives a discarded value,
    // which outbox, for one, rejects with is_array.
    return ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

HttpResult httpCall(QNetworkAccessManager &manager, const QByteArray &verb, const QUrl &url, const QByteArray &body,
                    const QByteArray &bearer) {
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    // The content type goes with a body only, so a plain GET carries none.
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    // Longer than the transfer timeout of ten seconds, so a stuck request normally ends by itself
    // with an error and the abort below is a last resort.
    testing_support::waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(15));
    HttpResult result;
    if (reply->isFinished()) {
        // A request that got no answer has no status attribute, and toInt makes that 0, which
        // callers treat like any other unexpected status.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

// --- items --------------------------------------------------------------------------

QQuickItem *findItem(QObject *root, const QString &name) {
    // Searches depth first and returns the first match, or null. The root's own name is not
    // tested, and a null root is allowed so that lookups can be chained.
    if (!root) return nullptr;
    const auto visit = [&](QObject *child) -> QQuickItem * {
        auto *item = qobject_cast<QQuickItem *>(child);
        if (item && item->objectName() == name) return item;
        return findItem(child, name);
    };
    // Visual children come first, then QObject children: in Qt Quick the visual parent and the
    // owning parent can differ, so one tree alone might miss an item.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = visit(child)) return found;
    }
    for (QObject *child : root->children())
        if (QQuickItem *found = visit(child)) return found;
    return nullptr;
}

QList<QQuickItem *> findItems(QObject *root, const QString &name) {
    QList<QQuickItem *> found;
    // An item is often both a visual and an owned child. Without this set it would be listed
    // twice, as findItems collects where findItem stops at the first match.
    QSet<QObject *> seen;
    // A lambda cannot name itself, so it is handed to itself as the first argument.
    const auto walk = [&](const auto &self, QObject *object) -> void {
        if (!object || seen.contains(object)) return;
        seen.insert(object);
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && object != root && item->objectName() == name) found.append(item);
        if (item)
            for (QQuickItem *child : item->childItems()) self(self, child);
        for (QObject *child : object->children()) self(self, child);
    };
    walk(walk, root);
    return found;
}

// isVisible takes the ancestors into account, whereas opacity is the item's own value. A null item
// counts as not shown, so a lookup can be passed in directly.
bool isShown(const QQuickItem *item) { return item && item->isVisible() && item->opacity() > 0; }

void collectTexts(QQuickItem *item, QStringList &out) {
    // The children of an invisible item are invisible too, so the descent ends here.
    if (!item || !item->isVisible()) return;
    const QVariant text = item->property("text");
    // Having both a text and a font marks an item that shows writing, which covers controls as
    // well as plain Text.
    if (text.isValid() && !text.toString().isEmpty() && item->metaObject()->indexOfProperty("font") >= 0)
        out << text.toString();
    for (QQuickItem *child : item->childItems()) collectTexts(child, out);
}

// --- the clipboard --------------------------------------------------------------------

namespace {

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

} // namespace

// Puts a known text on the clipboard and remembers it in m_expected. It has to run before
// unchanged, which compares against that text.
bool ClipboardWatch::start() {
    m_expected = QStringLiteral("a bevásárlólista, amit a felhasználó másolt");
    QGuiApplication::clipboard()->setText(m_expected);
    // Reading it back shows whether the clipboard works here at all.
    return clipboardText() == m_expected;
}

bool ClipboardWatch::unchanged() const {
    if (clipboardText() == m_expected) return true;
    qWarning("the clipboard holds \"%s\", not \"%s\"", qPrintable(clipboardText()), qPrintable(m_expected));
    return false;
}

bool ClipboardWatch::nowHolds(const QString &text) {
    // Waits because a copy may arrive some time after the click that caused it.
    if (!QTest::qWaitFor([&] { return clipboardText() == text; }, kQuickTimeoutMs)) {
        qWarning("the clipboard holds \"%s\", not \"%s\"", qPrintable(clipboardText()), qPrintable(text));
        return false;
    }
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Plain text only: a copy that also brings HTML, links or an image is refused, even though the
    // text matched above.
    if (!data || data->hasHtml() || data->hasUrls() || data->hasImage()) {
        qWarning("the clipboard holds more than the text: %s",
                 data ? qPrintable(data->formats().join(u',')) : "nothing");
        return false;
    }
    // From here on unchanged measures against the text just copied.
    m_expected = text;
    return true;
}

// --- the fixture ---------------------------------------------------------------------

Fixture::Fixture() = default;

// stopBackend can run twice: after Story::cleanupTestCase it finds the server no longer running
// and skips that part.
Fixture::~Fixture() { stopBackend(); }

// Checks the requirements one by one and gives up with false at the first that is missing. The
// server address and the lookup are set up here, so call and startApp depend on it.
bool Fixture::startBackend() {
    // The keychain is reached over the session bus; without its address neither the client nor
    // secret-tool could get at it.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qWarning("run through run_e2e.sh");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty()) {
        qWarning("secret-tool missing");
        return false;
    }
    const QString serverPath = qEnvironmentVariable("VELTRIN_E2E_DEVSERVER");
    if (!QFileInfo(serverPath).isExecutable()) {
        qWarning("VELTRIN_E2E_DEVSERVER must name veltrincrm-devserver");
        return false;
    }
    if (!m_scratch.isValid()) return false;

    // A fresh server on a free port with its own database.
    m_dbPath = m_scratch.filePath(QStringLiteral("devserver.sqlite3"));
    // Output can arrive in pieces, so it is gathered in a member. The search for the port reads
    // the whole text each time, and dumpState prints it after a failure.
    QObject::connect(&m_server, &QProcess::readyReadStandardOutput, &m_server,
                     [this] { m_serverOutput += m_server.readAllStandardOutput(); });
    // Errors go straight to the test's own error output, and only standard output is collected.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Gone with this process, also when it crashes.
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the system pick a free one, so the real port is known only from the server's
    // output.
    m_server.start(serverPath, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), m_dbPath});
    if (!m_server.waitForStarted(5000)) {
        qWarning("devserver: %s", qPrintable(m_server.errorString()));
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    (void)QTest::qWaitFor(
        [&] {
            // The wait also ends when the process does, so a server that fails at once does not
            // cost the full 15 seconds.
            return listening.match(QString::fromUtf8(m_serverOutput)).hasMatch() ||
                   m_server.state() == QProcess::NotRunning;
        },
        15000);
    // The result of the wait is not used: whether the line came is decided here, on the output
    // gathered so far.
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_serverOutput));
    if (!match.hasMatch()) {
        qWarning("the devserver did not start:\n%s", m_serverOutput.constData());
        return false;
    }
    m_serverUrl = QUrl(match.captured(1));

    // The public-IP lookup, answered locally: no outside service.
    if (!m_ipLookup.start()) return false;
    // These two paths have to agree with those in appArguments.
    m_ipLookup.on("GET", "/json", TestHttpServer::Answer::json(200, R"({"ip":")" + kPublicIp + R"("})"));
    m_ipLookup.on("GET", "/text", TestHttpServer::Answer::text(200, "198.51.100.9\n"));

    // Leaves the client without a stored session, theme or device id, so a run does not depend on
    // the one before.
    clearKeychain();
    return true;
}

void Fixture::stopBackend() {
    // The client goes first, so that it does not lose its server while it is still running.
    stopApp();
    if (m_server.state() != QProcess::NotRunning) {
        // Asks politely first and gives the server five seconds to close its database; only then
        // is it killed.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
}

// Points the client at the local server and the local IP lookup. Both addresses exist only once
// startBackend has succeeded.
QStringList Fixture::appArguments() const {
    return {QStringLiteral("--api-base-url"),       m_serverUrl.toString(),
            QStringLiteral("--ip-lookup-json-url"), m_ipLookup.url("/json").toString(),
            QStringLiteral("--ip-lookup-text-url"), m_ipLookup.url("/text").toString()};
}

HttpResult Fixture::call(const QByteArray &verb, const QString &path, const ordered_json &body,
                         const QByteArray &bearer) {
    // A null body means no body at all, while an empty object would be sent as {}.
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    return httpCall(m_http, verb, m_serverUrl.resolved(QUrl(path)), bytes, bearer);
}

HttpResult Fixture::open(const QString &link) { return httpCall(m_http, "GET", QUrl(link)); }

ordered_json Fixture::outbox() {
    const HttpResult result = call("GET", QStringLiteral("/dev/outbox"));
    if (result.status != 200) return ordered_json();
    const ordered_json mails = result.json();
    // Whatever goes wrong ends as null JSON, which loops like an empty list, so mailsTo needs no
    // check of its own.
    return mails.is_array() ? mails : ordered_json();
}

std::vector<ordered_json> Fixture::mailsTo(const QString &email) {
    std::vector<ordered_json> mails;
    const std::string to = email.toStdString();
    // The mails keep the order of the outbox, and openLatestLink relies on the newest being last.
    for (const auto &mail : outbox())
        if (mail.is_object() && mail.value("to", "") == to) mails.push_back(mail);
    return mails;
}

bool Fixture::openLatestLink(const QString &email) {
    const std::vector<ordered_json> mails = mailsTo(email);
    if (mails.empty()) {
        qWarning("no mail to %s", qPrintable(email));
        return false;
    }
    // A mail without a link gives an empty text; the request for it does not reach status 200 and
    // is reported below.
    const std::string link = mails.back().value("link", "");
    const HttpResult opened = open(QString::fromStdString(link));
    if (opened.status != 200) {
        qWarning("opening %s gave %d", link.c_str(), opened.status);
        return false;
    }
    return true;
}

bool Fixture::registerAccount(const QString &fullName, const QString &email, const QString &password) {
    const HttpResult result = call(
        "POST", QStringLiteral("/auth/register"),
        {{"email", email.toStdString()}, {"full_name", fullName.toStdString()}, {"password", password.toStdString()}});
    if (result.status != 201)
        qWarning("registering %s: %d %s", qPrintable(email), result.status, result.body.constData());
    return result.status == 201;
}

// Opens the link from the mail and then looks into the database, so success means that the account
// is marked as verified and not merely that a page answered.
bool Fixture::confirmAccount(const QString &email) {
    if (!openLatestLink(email)) return false;
    ServerDatabase db(m_dbPath);
    const std::optional<UserRow> user = db.user(email);
    return user && user->verified;
}

bool Fixture::createAccount(const QString &fullName, const QString &email, const QString &password) {
    return registerAccount(fullName, email, password) && confirmAccount(email);
}

// Signs in past the window, which gives the account a second session. The token returned serves as
// bearer for call and is empty when the sign-in failed.
QByteArray Fixture::signInFromOutside(const QString &email, const QString &password) {
    const HttpResult result = call("POST", QStringLiteral("/auth/login"),
                                   {{"email", email.toStdString()}, {"password", password.toStdString()}});
    if (result.status != 200) {
        qWarning("signing in %s from outside: %d %s", qPrintable(email), result.status, result.body.constData());
        return {};
    }
    return QByteArray::fromStdString(result.json().value("access_token", ""));
}

bool Fixture::startApp() {
    // The first entry takes the place of the program's name, as in a real command line.
    const QStringList arguments = QStringList{QStringLiteral("veltrincrm")} + appArguments();
    QString error;
    const std::optional<AppSettings> settings =
        AppSettings::parse(arguments, QProcessEnvironment::systemEnvironment(), &error);
    if (!settings) {
        qWarning("settings rejected: %s", qPrintable(error));
        return false;
    }

    const StartupEnvironment environment = startupEnvironment(*settings);
    StartupInfo info;
    try {
        // await keeps the event loop running until the collection is done. A failure arrives as an
        // exception and becomes a plain false.
        info = testing_support::await(collectStartupInfo(environment), std::chrono::seconds(40));
    } catch (const std::exception &e) {
        qWarning("start-up collection: %s", e.what());
        return false;
    }

    auto overrides = startupOverrides(info);
    // The settings join the values collected at start-up, and the container gets them all at
    // creation, so nothing can be read from it before they are fixed.
    overrides.push_back(ProviderContainer::overrideWithValue(appSettingsProvider, *settings));
    m_container = std::make_unique<ProviderContainer>(std::move(overrides));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    if (!startCrmApp(*m_container, *m_engine)) return false;
    // constFirst needs at least one root object, so it may run only after startCrmApp has reported
    // success.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    // Simulated clicks and keys need a window that is really on the screen.
    return m_window && QTest::qWaitForWindowExposed(m_window, 10000);
}

void Fixture::stopApp() {
    // A QPointer turns null when its object is destroyed, which lets the last line tell whether
    // the window is gone.
    QPointer<QQuickWindow> window = m_window;
    // The engine goes before the container because objects made by QML may use the container until
    // their end.
    m_engine.reset();
    // processEvents leaves deferred deletions alone, so they are sent explicitly, here while the
    // container still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    m_container.reset();
    // Destroying the container may have queued further deletions; they are carried out before a
    // later startApp.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window) qWarning("the window outlived its engine");
}

QQuickItem *Fixture::pageStack() const {
    return m_window ? m_window->property("pages").value<QQuickItem *>() : nullptr;
}

QQuickItem *Fixture::currentPage() const {
    QQuickItem *stack = pageStack();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QString Fixture::shownPage() const {
    QQuickItem *stack = pageStack();
    // While the stack changes pages no page name is given, so a waiting helper goes on polling and
    // does not click into a moving page.
    if (!stack || stack->property("busy").toBool()) return QStringLiteral("(changing)");
    QQuickItem *page = currentPage();
    if (!page) return QStringLiteral("(none)");
    static const QMap<QString, QString> pages = {
        {"splashScreen", "splash"},     {"homeScreen", "home"},   {"verifyEmailScreen", "verify-email"},
        {"registerScreen", "register"}, {"loginScreen", "login"}, {"forgotPasswordScreen", "forgot-password"},
        {"profileScreen", "profile"}};
    // An unlisted page is reported with its object name, which shows in the warnings what to add
    // to the map.
    return pages.value(page->objectName(), QStringLiteral("(unknown: %1)").arg(page->objectName()));
}

// Looks in the current page alone, because other pages on the stack may use the same names, such
// as submitButton.
QQuickItem *Fixture::pageItem(const QString &name) const { return findItem(currentPage(), name); }

// Looks through the whole window and so also finds what lies over the page, such as the two-factor
// dialogs.
QQuickItem *Fixture::windowItem(const QString &name) const {
    return m_window ? findItem(m_window->contentItem(), name) : nullptr;
}

QQuickItem *Fixture::waitForWindowItem(const QString &name, int timeoutMs) const {
    QQuickItem *item = nullptr;
    // The item is looked up anew in each poll, as it may not exist at first or may be replaced;
    // the assignment keeps the one that was finally shown.
    if (QTest::qWaitFor([&] { return isShown(item = windowItem(name)); }, timeoutMs)) return item;
    qWarning("%s is not shown", qPrintable(name));
    return nullptr;
}

QStringList Fixture::pageTexts() const {
    QStringList texts;
    collectTexts(currentPage(), texts);
    return texts;
}

QStringList Fixture::windowTexts() const {
    QStringList texts;
    if (m_window) collectTexts(m_window->contentItem(), texts);
    return texts;
}

bool Fixture::click(QQuickItem *item) {
    if (!item || !m_window) {
        qWarning("nothing to click");
        return false;
    }
    // A click on a hidden or disabled item would do nothing or hit something else, so it is
    // reported here, where the cause can still be seen.
    if (!isShown(item) || !item->isEnabled()) {
        qWarning("%s is not clickable (visible %d, enabled %d)", qPrintable(item->objectName()), item->isVisible(),
                 item->isEnabled());
        return false;
    }
    QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QRectF inside(0, 0, m_window->width(), m_window->height());
    // The centre is worked out again after scrolling, because the item has moved within the
    // window.
    if (!inside.contains(centre) && scrollIntoView(item))
        centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Also catches the case where scrolling was tried and did not help.
    if (!inside.contains(centre)) {
        qWarning("%s lies outside the window", qPrintable(item->objectName()));
        return false;
    }
    // The click goes to the window and not to the item, so whatever lies on top at that point
    // receives it, as with a real mouse.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// Goes outwards from the item and moves each scrolling ancestor until the item's centre lies
// within the height of the window.
bool Fixture::scrollIntoView(QQuickItem *item) {
    if (!item || !m_window) return false;
    for (QQuickItem *flick = item->parentItem(); flick; flick = flick->parentItem()) {
        // A scrolling item is recognised by its two properties, so its exact type does not matter.
        if (flick->metaObject()->indexOfProperty("contentY") < 0 ||
            flick->metaObject()->indexOfProperty("contentHeight") < 0)
            continue;
        const qreal viewTop = flick->mapToScene(QPointF(0, 0)).y();
        const qreal visibleTop = std::max<qreal>(viewTop, 0);
        const qreal visibleBottom = std::min<qreal>(viewTop + flick->height(), m_window->height());
        const qreal centre = item->mapToScene(QPointF(0, item->height() / 2)).y();
        const qreal wanted = (visibleTop + visibleBottom) / 2;
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Brings the item's centre to the middle of the visible part. With that part from 100 to
        // 700, an item at 900 and contentY 50, the target is 50 + 900 - 400 = 550. The clamp keeps
        // it between 0 and the end of the content, and maxY is 0 when the content is shorter than
        // the view.
        const qreal y = std::clamp<qreal>(flick->property("contentY").toReal() + centre - wanted, 0, maxY);
        flick->setProperty("contentY", y);
        QCoreApplication::processEvents();
        // A list inside the page's list may not scroll itself: on to the next one out.
        const qreal moved = item->mapToScene(QPointF(0, item->height() / 2)).y();
        if (moved >= 0 && moved <= m_window->height()) return true;
    }
    return false;
}

namespace {

// The text editor inside a field: AuthTextField → input (InputField) → field.
QQuickItem *editorOf(QQuickItem *field) {
    QQuickItem *item = field;
    // A missing property leaves the item as it is, so the search may start at the outer field, at
    // the inner one or at the editor itself.
    for (const char *inner : {"input", "field"}) {
        if (!item) return nullptr;
        if (QQuickItem *next = item->property(inner).value<QQuickItem *>()) item = next;
    }
    // Only an item with a cursor position is a text editor; anything else gives null.
    return item && item->metaObject()->indexOfProperty("cursorPosition") >= 0 ? item : nullptr;
}

} // namespace

// Works as a user would: click, wait for the focus, remove the old text, type and compare. It
// therefore replaces the content and does not add to it.
bool Fixture::typeInto(QQuickItem *field, const QString &text) {
    QQuickItem *editor = editorOf(field);
    const QString name = field ? field->objectName() : QStringLiteral("(none)");
    if (!editor) {
        qWarning("no input found in %s", qPrintable(name));
        return false;
    }
    if (!click(editor)) return false;
    if (!QTest::qWaitFor([&] { return editor->hasActiveFocus(); }, kQuickTimeoutMs)) {
        qWarning("%s did not take the focus", qPrintable(name));
        return false;
    }
    if (!editor->property("text").toString().isEmpty()) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
    }
    for (const QChar c : text) {
        // A letter such as é has no ASCII key, so it is sent with an unknown key code and its
        // text, which is what the editor inserts.
        const Qt::Key key = c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window, key, QString(c), Qt::NoModifier);
    }
    // Reading the text back catches characters that were swallowed or changed on the way, for
    // example by a length limit.
    if (editor->property("text").toString() != text) {
        qWarning("%s holds \"%s\"", qPrintable(name), qPrintable(editor->property("text").toString()));
        return false;
    }
    return true;
}

bool Fixture::typeInto(const QString &pageFieldName, const QString &text) {
    QQuickItem *field = pageItem(pageFieldName);
    if (!field) {
        qWarning("no field %s on the page", qPrintable(pageFieldName));
        return false;
    }
    return typeInto(field, text);
}

void Fixture::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (m_window) QTest::keyClick(m_window, key, modifiers);
}

bool Fixture::waitForPage(const QString &page, int timeoutMs) {
    if (QTest::qWaitFor([&] { return shownPage() == page; }, timeoutMs)) return true;
    qWarning("not on %s but on %s", qPrintable(page), qPrintable(shownPage()));
    return false;
}

bool Fixture::waitForText(const QString &text, int timeoutMs) {
    // The text has to equal a whole entry; a part of a longer text is not enough.
    if (QTest::qWaitFor([&] { return windowTexts().contains(text); }, timeoutMs)) return true;
    qWarning("the window does not show \"%s\"", qPrintable(text));
    return false;
}

bool Fixture::signInThroughWindow(const QString &email, const QString &password) {
    if (!QTest::qWaitFor([&] { return shownPage() == QStringLiteral("login"); }, kPageTimeoutMs)) {
        qWarning("not on the sign-in page but on %s", qPrintable(shownPage()));
        return false;
    }
    // The chain stops at the first step that fails, so the form is not submitted half filled.
    if (!typeInto(QStringLiteral("emailField"), email) || !typeInto(QStringLiteral("passwordField"), password) ||
        !clickPageItem(QStringLiteral("submitButton")))
        return false;
    if (!QTest::qWaitFor([&] { return shownPage() == QStringLiteral("home"); }, kPageTimeoutMs)) {
        // The texts of the page go into the log because an error message from the sign-in would be
        // among them.
        qWarning("sign-in did not reach home: %s", qPrintable(pageTexts().join(QStringLiteral(" | "))));
        return false;
    }
    return true;
}

bool Fixture::homeGreets(const QString &name) {
    const QString expected = greetingFor(name);
    // Read anew in each poll, as the name may arrive after the page. On another page, or without
    // the item, it is empty and so matches no greeting.
    const auto greeting = [&] {
        QQuickItem *item = shownPage() == QStringLiteral("home") ? pageItem(QStringLiteral("greeting")) : nullptr;
        return item ? item->property("text").toString() : QString();
    };
    if (QTest::qWaitFor([&] { return greeting() == expected; }, kQuickTimeoutMs)) return true;
    qWarning("home greets \"%s\", not \"%s\"", qPrintable(greeting()), qPrintable(expected));
    return false;
}

bool Fixture::signInToHome(const QString &email, const QString &password, const QString &fullName) {
    if (!signInThroughWindow(email, password) || !homeGreets(fullName)) return false;
    // The token can reach the keychain after the page has changed. Without this wait a test that
    // restarts the client right away might find no session.
    if (awaitKeychainValue(QStringLiteral("access_token"))) return true;
    qWarning("signed in, but no session in the keychain");
    return false;
}

// For accounts with two-factor sign-in, where submitting the password leads to a code field and
// not to home as signInThroughWindow expects.
bool Fixture::reachCodeStep(const QString &email, const QString &password) {
    if (!waitForPage(QStringLiteral("login")) || !typeInto(QStringLiteral("emailField"), email) ||
        !typeInto(QStringLiteral("passwordField"), password) || !clickPageItem(QStringLiteral("submitButton")))
        return false;
    if (QTest::qWaitFor([&] { return isShown(pageItem(QStringLiteral("codeField"))); }, kPageTimeoutMs) &&
        QTest::qWaitFor([&] { return pageTexts().contains(QStringLiteral("Kétlépcsős hitelesítés")); },
                        kQuickTimeoutMs))
        return true;
    qWarning("no code step: %s", qPrintable(pageTexts().join(QStringLiteral(" | "))));
    return false;
}

namespace {

// The page itself holds the sheet it has open; without a page or a sheet the result is null.
QObject *openSheetOf(QQuickItem *page) { return page ? page->property("_openSheet").value<QObject *>() : nullptr; }

} // namespace

bool Fixture::waitForSheet(const QString &name) {
    const bool open = QTest::qWaitFor(
        [&] {
            QObject *sheet = openSheetOf(currentPage());
            // Waits for the opened property as well as the name, so that later clicks are not
            // aimed at a sheet still on its way in.
            return sheet && sheet->objectName() == name && sheet->property("opened").toBool();
        },
        kQuickTimeoutMs);
    if (!open) qWarning("the sheet %s did not open", qPrintable(name));
    return open;
}

QQuickItem *Fixture::sheetItem(const QString &name) const {
    QObject *sheet = openSheetOf(currentPage());
    // The search starts at the sheet's contentItem, where its fields are, and a page without a
    // sheet gives null.
    return sheet ? findItem(sheet->property("contentItem").value<QQuickItem *>(), name) : nullptr;
}

bool Fixture::fillSheet(const QList<QPair<QString, QString>> &fields) {
    for (const auto &[field, text] : fields)
        if (!typeInto(sheetItem(field), text)) return false;
    return true;
}

// A sheet that closes counts as success; one that the form keeps open until the timeout counts as
// refused.
bool Fixture::submitSheet() {
    if (!click(sheetItem(QStringLiteral("submitButton")))) return false;
    const bool closed = QTest::qWaitFor(
        [&] {
            QQuickItem *page = currentPage();
            return page && !page->property("sheetOpen").toBool();
        },
        kPageTimeoutMs);
    if (!closed) {
        QQuickItem *banner = sheetItem(QStringLiteral("errorBanner"));
        qWarning("the sheet stayed open; banner: %s",
                 banner && isShown(banner) ? qPrintable(windowTexts().join(QStringLiteral(" | "))) : "none");
    }
    return closed;
}

// Returns the key in a form totpNow accepts, or an empty text on failure. The dialog stays open
// for enableTwoFactorWith.
QString Fixture::openTwoFactorSetup() {
    if (!clickPageItem(QStringLiteral("twoFactorSwitch"))) return {};
    QQuickItem *secret = waitForWindowItem(QStringLiteral("secretText"));
    // The dialog can appear before its key, so the text is waited for separately.
    if (!secret || !QTest::qWaitFor([&] { return !secret->property("text").toString().isEmpty(); }, kPageTimeoutMs)) {
        qWarning("the set-up dialog shows no key: %s", qPrintable(windowTexts().join(QStringLiteral(" | "))));
        return {};
    }
    // shown in groups of four: the key itself has no blanks
    return secret->property("text").toString().remove(QLatin1Char(' '));
}

QStringList Fixture::enableTwoFactorWith(const QString &code) {
    if (!typeInto(windowItem(QStringLiteral("setupCodeField")), code) ||
        !click(windowItem(QStringLiteral("enableButton"))))
        return {};
    QQuickItem *view = waitForWindowItem(QStringLiteral("recoveryCodesView"));
    if (!view) {
        qWarning("no recovery codes: %s", qPrintable(windowTexts().join(QStringLiteral(" | "))));
        return {};
    }
    QStringList codes;
    // findItems is needed because the recovery codes share one object name; hidden ones are left
    // out.
    for (QQuickItem *item : findItems(view, QStringLiteral("recoveryCode")))
        if (isShown(item)) codes << item->property("text").toString();
    return codes;
}

namespace {

bool dialogGone(const Fixture &fixture, const QString &itemName) {
    // An item that was destroyed and one that is merely hidden both count as gone, since isShown
    // takes null.
    if (QTest::qWaitFor([&] { return !isShown(fixture.windowItem(itemName)); }, kPageTimeoutMs)) return true;
    qWarning("the dialog with %s is still open: %s", qPrintable(itemName),
             qPrintable(fixture.windowTexts().join(QStringLiteral(" | "))));
    return false;
}

} // namespace

bool Fixture::finishTwoFactorSetup() {
    return click(windowItem(QStringLiteral("codesSavedButton"))) &&
           dialogGone(*this, QStringLiteral("recoveryCodesView"));
}

// Uses the same switch as openTwoFactorSetup, so two-factor sign-in has to be on already;
// otherwise disableCodeField does not appear.
bool Fixture::disableTwoFactorWith(const QString &code) {
    if (!clickPageItem(QStringLiteral("twoFactorSwitch"))) return false;
    QQuickItem *field = waitForWindowItem(QStringLiteral("disableCodeField"));
    return field && typeInto(field, code) && click(windowItem(QStringLiteral("disableButton"))) &&
           dialogGone(*this, QStringLiteral("disableCodeField"));
}

void Fixture::dumpState() const {
    qWarning() << "page:" << shownPage() << "texts:" << windowTexts();
    qWarning("server said:\n%s", m_serverOutput.constData());
}

// --- a story of steps ---------------------------------------------------------------

void Story::init() {
    // The steps of a story build on each other. After one failure the rest are skipped, which
    // leaves the first cause as the only failure in the report.
    if (m_failedBefore) QSKIP("an earlier step failed");
}

void Story::cleanup() {
    // VELTRIN_E2E_SHOTS=<folder>: the window as each step left it, to look at.
    const QString shots = qEnvironmentVariable("VELTRIN_E2E_SHOTS");
    // The picture is named after the class and the test function, and the step leaves none when
    // the client has no window.
    if (!shots.isEmpty() && m_e2e.window())
        m_e2e.window()->grabWindow().save(
            QDir(shots).filePath(QStringLiteral("%1-%2.png")
                                     .arg(QString::fromLatin1(metaObject()->className()),
                                          QString::fromLatin1(QTest::currentTestFunction()))));
    // A skipped step does not count as failed, so the state is printed only at the step that
    // broke.
    if (!QTest::currentTestFailed()) return;
    m_failedBefore = true;
    m_e2e.dumpState();
}

void Story::cleanupTestCase() { m_e2e.stopBackend(); }

} // namespace e2e
