#pragma once

// What every end-to-end test needs: a fresh veltrincrm-devserver on a free port
// with its own database, the public-IP lookup answered locally, the real
// keychain (gnome-keyring on the private bus of run_e2e.sh) read from outside
// with secret-tool, and the app's own start-up and window driven by real mouse
// clicks and key presses on items found by their object names.
//
// Helpers report why they failed with qWarning and return false, so a test
// reads QVERIFY(e2e.click(...)).

#include "test_http_server.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

class ProviderContainer;
class QQmlApplicationEngine;
class QQuickItem;
struct sqlite3;

namespace e2e {

using nlohmann::ordered_json;

constexpr int kPageTimeoutMs = 20000; // a page change that includes a request
constexpr int kQuickTimeoutMs = 5000; // focus, text, a transition

// What the public-IP lookup answers (a documentation address).
inline const QByteArray kPublicIp = "203.0.113.7";

// The home screen's greeting for `name`.
QString greetingFor(const QString &name);

// --- authenticator codes ---------------------------------------------------------

// The key of a Base32 secret (RFC 4648), as authenticator apps read it: case,
// blanks and '=' padding do not matter; anything else gives no key.
std::optional<QByteArray> base32Decode(const QString &text);
// RFC 6238: HMAC-SHA-1 over the 30-second step, six digits.
QString totp(const QByteArray &key, qint64 unixSeconds);
// What an authenticator app given the Base32 `secret` shows now; empty when
// the secret is not Base32.
QString totpNow(const QString &secret);

// --- keychain, from outside ---------------------------------------------------

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

ToolRun secretTool(const QStringList &arguments, const QByteArray &input = {});
// QtKeychain's entries: attribute "server" is the service, "user" the key.
std::optional<QByteArray> keychainValue(const QString &key);
// The keychain writes of a sign-in run behind it: home can show before they land.
std::optional<QByteArray> awaitKeychainValue(const QString &key);
bool storeInKeychain(const QString &key, const QByteArray &value);
// Every key the app stores.
void clearKeychain();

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
    bool twoFactorEnabled = false;
};

class ServerDatabase {
public:
    explicit ServerDatabase(const QString &path);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    std::optional<UserRow> user(const QString &email);
    // Oldest first; revoked ones included (`open` false).
    QList<SessionRow> sessions(const QString &email);

private:
    sqlite3 *m_db = nullptr;
};

// --- plain HTTP, from outside ---------------------------------------------------

struct HttpResult {
    int status = 0; // 0: no answer within the limit
    QByteArray body;
    ordered_json json() const; // discarded (is_discarded()) when not JSON
};

HttpResult httpCall(QNetworkAccessManager &manager, const QByteArray &verb, const QUrl &url,
                    const QByteArray &body = {}, const QByteArray &bearer = {});

// --- the window's items -----------------------------------------------------------

// Depth first over the visual tree and the object tree (popups and the
// content of aliased default properties hang off either).
QQuickItem *findItem(QObject *root, const QString &name);
// Every item of that name, in the same order.
QList<QQuickItem *> findItems(QObject *root, const QString &name);
// True when `item` is visible (with every visual ancestor) and not transparent.
bool isShown(const QQuickItem *item);
// The texts of visible text items under `item`.
void collectTexts(QQuickItem *item, QStringList &out);

// --- the clipboard ------------------------------------------------------------------

// The clipboard over a run: it starts with a text another program put there,
// and only the copies a test asks for may change it.
class ClipboardWatch {
public:
    // Puts that text on the clipboard; false when the platform keeps no clipboard.
    bool start();
    // Still what it held (that text, or the last copy).
    bool unchanged() const;
    // After a copy: exactly `text` as plain text, nothing else a program could
    // paste (no HTML, links or image); expected from then on.
    bool nowHolds(const QString &text);

private:
    QString m_expected;
};

// --- the fixture --------------------------------------------------------------------

class Fixture {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    // For initTestCase: checks the environment of run_e2e.sh, starts the server
    // and the IP lookup, empties the keychain.
    bool startBackend();
    // For cleanupTestCase: closes the app and stops the server.
    void stopBackend();

    QUrl serverUrl() const { return m_serverUrl; }
    QString dbPath() const { return m_dbPath; }
    QByteArray serverOutput() const { return m_serverOutput; }
    QTemporaryDir &scratch() { return m_scratch; }
    TestHttpServer &ipLookup() { return m_ipLookup; }
    QNetworkAccessManager &http() { return m_http; }
    // The settings the app is started with (also for the shipped executable).
    QStringList appArguments() const;

    // A request to the server, `path` relative to its address.
    HttpResult call(const QByteArray &verb, const QString &path, const ordered_json &body = {},
                    const QByteArray &bearer = {});
    // A link as a mail shows it, opened like a browser would.
    HttpResult open(const QString &link);

    // The development outbox (a JSON array; null when it cannot be read).
    ordered_json outbox();
    // Mails sent to `email`, oldest first.
    std::vector<ordered_json> mailsTo(const QString &email);
    // Opens the link of the newest mail to `email`; false when there is none or it fails.
    bool openLatestLink(const QString &email);

    // Accounts made from outside, as a test's starting point.
    bool registerAccount(const QString &fullName, const QString &email, const QString &password);
    bool confirmAccount(const QString &email);
    bool createAccount(const QString &fullName, const QString &email, const QString &password);
    // A token from the server for `email`, signed in from outside (a separate session).
    QByteArray signInFromOutside(const QString &email, const QString &password);

    // The app's start-up, as main() runs it, with appArguments().
    bool startApp();
    // Destroys engine and container: nothing survives but the keychain and the server.
    void stopApp();
    QQuickWindow *window() const { return m_window; }
    ProviderContainer *container() const { return m_container.get(); }

    QQuickItem *pageStack() const;
    QQuickItem *currentPage() const;
    // Which page is shown, once no transition runs, by the page's own name:
    // "login", "home", "profile", ...; "(changing)" during a transition.
    QString shownPage() const;
    QQuickItem *pageItem(const QString &name) const;
    // Anywhere in the window, popups and sheets included.
    QQuickItem *windowItem(const QString &name) const;
    // Waits until an item of that name is shown anywhere in the window.
    QQuickItem *waitForWindowItem(const QString &name, int timeoutMs = kPageTimeoutMs) const;
    QStringList pageTexts() const;
    QStringList windowTexts() const;

    // A real click at the item's centre, through the window; an item scrolled
    // out of view is first brought into it (see scrollIntoView).
    bool click(QQuickItem *item);
    // Moves the scrolling ancestors (Flickables), nearest first, until the
    // item's centre lies inside the window, as a person scrolling down would.
    bool scrollIntoView(QQuickItem *item);
    bool clickPageItem(const QString &name) { return click(pageItem(name)); }
    // Clicks into a form field (an AuthTextField or an InputField, or its
    // editor) and replaces its text with `text`, typed key by key.
    bool typeInto(QQuickItem *field, const QString &text);
    bool typeInto(const QString &pageFieldName, const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Waits until `page` (as shownPage() names it) is shown.
    bool waitForPage(const QString &page, int timeoutMs = kPageTimeoutMs);
    // Waits until a text item anywhere in the window shows exactly `text`.
    bool waitForText(const QString &text, int timeoutMs = kPageTimeoutMs);

    // On the sign-in page: types the address and password, submits, waits for home.
    bool signInThroughWindow(const QString &email, const QString &password);
    // On home: the greeting shows `name`.
    bool homeGreets(const QString &name);
    // signInThroughWindow, then home greets `fullName` and the session is in
    // the keychain.
    bool signInToHome(const QString &email, const QString &password, const QString &fullName);
    // On the sign-in page of an account with two-factor authentication:
    // address and password, submitted, up to the code step.
    bool reachCodeStep(const QString &email, const QString &password);

    // --- the profile page's sheets and two-factor dialogs ---
    // Waits until the page's open sheet is `name` and has slid in.
    bool waitForSheet(const QString &name);
    QQuickItem *sheetItem(const QString &name) const;
    bool fillSheet(const QList<QPair<QString, QString>> &fields);
    // Submits the open sheet and waits until it has closed with its outcome.
    bool submitSheet();
    // Flips the two-factor switch on and waits for the set-up dialog to show
    // its key; the key as shown, empty when it did not.
    QString openTwoFactorSetup();
    // In the set-up dialog: types `code`, presses "Bekapcsolás" and waits for
    // the recovery codes; the codes as shown, none when they did not come.
    QStringList enableTwoFactorWith(const QString &code);
    // "Elmentettem, kész", and the dialog has closed.
    bool finishTwoFactorSetup();
    // Flips the switch off, types `code` into the disable dialog, presses
    // "Kikapcsolás" and waits until the dialog has closed.
    bool disableTwoFactorWith(const QString &code);

    // For a test's cleanup(): what was on screen and what the server said.
    void dumpState() const;

private:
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
};

// A test whose slots are the steps of one story, run in their order on one
// fixture: once a step has failed, the later ones are skipped (they would only
// fail for its reason), and the failed step leaves what was on screen and what
// the server said in the log. With VELTRIN_E2E_SHOTS set to a folder, each
// step leaves a picture of the window there. A test that needs more in
// cleanupTestCase declares its own and stops the backend there.
class Story : public QObject {
    Q_OBJECT

protected:
    Fixture m_e2e;

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    bool m_failedBefore = false;
};

} // namespace e2e
