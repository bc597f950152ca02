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
#include "e2e_fixture.h"

#include <QDateTime>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <signal.h>
#include <sys/prctl.h>

#include <optional>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Kovács Árvíztűrő");
const QString kRenamed = QStringLiteral("Kovács Tünde");
const QString kEmail = QStringLiteral("kovacs.e2e@example.com");
const QString kPassword = QStringLiteral("Titkos-jelszo-42");
// A 1 x 1 PNG, as the avatar picker stores pictures (Base64 of the file).
const QByteArray kAvatarBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

} // namespace

class EndToEndSignupFlow : public Story {
    Q_OBJECT

    QByteArray m_deviceId;
    qint64 m_lastSeenBeforeRestart = 0;
    qint64 m_restartedAtMicros = 0;
    QString m_sessionId;

    bool startApp() { return m_e2e.startApp(); }
    void stopApp() { m_e2e.stopApp(); }
    QString shownPage() const { return m_e2e.shownPage(); }
    QQuickItem *pageItem(const QString &name) const { return m_e2e.pageItem(name); }
    QStringList pageTexts() const { return m_e2e.pageTexts(); }
    bool click(QQuickItem *item) { return m_e2e.click(item); }
    bool typeInto(const QString &fieldName, const QString &text) { return m_e2e.typeInto(fieldName, text); }

private slots:
    void initTestCase() {
        QVERIFY(m_e2e.startBackend());
        // An empty keychain but for a theme chosen earlier, which sign-out must keep.
        QVERIFY(storeInKeychain(QStringLiteral("theme_mode"), "dark"));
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

        ServerDatabase db(m_e2e.dbPath());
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
        ServerDatabase db(m_e2e.dbPath());
        QVERIFY(db.sessions(kEmail).isEmpty());
    }

    void confirmFromTheOutbox() {
        const ordered_json mails = m_e2e.outbox();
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
        const HttpResult opened = m_e2e.open(QString::fromStdString(*link));
        QCOMPARE(opened.status, 200);

        ServerDatabase db(m_e2e.dbPath());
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
        const std::optional<QByteArray> token = awaitKeychainValue(QStringLiteral("access_token"));
        QVERIFY(token);
        QCOMPARE(token->count('.'), 2);
        const std::optional<QByteArray> user = awaitKeychainValue(QStringLiteral("auth_user"));
        QVERIFY(user);
        const ordered_json stored =
            ordered_json::parse(user->constData(), user->constData() + user->size(), nullptr, false);
        QVERIFY2(stored.is_object(), user->constData());
        QCOMPARE(QString::fromStdString(stored.value("email", "")), kEmail);
        QCOMPARE(QString::fromStdString(stored.value("full_name", "")), kFullName);
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));

        // ...and one on the server, recorded from this device and address.
        ServerDatabase db(m_e2e.dbPath());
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
            ServerDatabase db(m_e2e.dbPath());
            const QList<SessionRow> sessions = db.sessions(kEmail);
            QCOMPARE(sessions.size(), 1);
            before = sessions[0].lastSeen;
        }

        QProcess app;
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        app.start(appPath, m_e2e.appArguments());
        QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));
        const auto touched = [&] {
            ServerDatabase db(m_e2e.dbPath());
            const QList<SessionRow> sessions = db.sessions(kEmail);
            return sessions.size() == 1 && sessions[0].id == m_sessionId && sessions[0].lastSeen > before;
        };
        const bool seen =
            QTest::qWaitFor([&] { return touched() || app.state() == QProcess::NotRunning; }, kPageTimeoutMs);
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
        ServerDatabase db(m_e2e.dbPath());
        QCOMPARE(db.sessions(kEmail).size(), 1);
        QVERIFY(keychainValue(QStringLiteral("access_token")));
        QCOMPARE(keychainValue(QStringLiteral("device_id")), std::optional<QByteArray>(m_deviceId));
    }

    void restartLandsOnHomeAfterAskingTheServer() {
        // Changed behind the app's back: only a fresh /auth/me shows the new
        // name, and only the stored picture shows the avatar.
        const QByteArray token = keychainValue(QStringLiteral("access_token")).value_or(QByteArray());
        QVERIFY(!token.isEmpty());
        const HttpResult renamed =
            m_e2e.call("PATCH", QStringLiteral("/users/me"), {{"full_name", kRenamed.toStdString()}}, token);
        QVERIFY2(renamed.status == 200, renamed.body.constData());
        QVERIFY(storeInKeychain(QStringLiteral("avatar_image"), kAvatarBase64));
        {
            ServerDatabase db(m_e2e.dbPath());
            const QList<SessionRow> sessions = db.sessions(kEmail);
            QCOMPARE(sessions.size(), 1);
            m_lastSeenBeforeRestart = sessions[0].lastSeen;
        }

        stopApp();
        QVERIFY(!m_e2e.window());
        QTest::qWait(5); // the server's clock has moved on past the last touch
        m_restartedAtMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
        QVERIFY(startApp());

        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);
        QQuickItem *greeting = pageItem(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_COMPARE_WITH_TIMEOUT(greeting->property("text").toString(), greetingFor(kRenamed), kQuickTimeoutMs);
        // The stored picture, decoded (round, from the avatar image provider), in place of the initials.
        QQuickItem *picture = pageItem(QStringLiteral("avatarPicture"));
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("source").toUrl().toString().startsWith(u"image://avatar/"),
                                 kQuickTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 1 /* Image.Ready */, kQuickTimeoutMs);
        QQuickItem *initials = pageItem(QStringLiteral("avatarInitials"));
        QVERIFY(initials);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(initials), kQuickTimeoutMs);
        QVERIFY(isShown(picture));

        // The server saw the stored session's token again after the restart
        // (every authenticated call stamps last_seen), and no new sign-in.
        ServerDatabase db(m_e2e.dbPath());
        const QList<SessionRow> sessions = db.sessions(kEmail);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].id, m_sessionId);
        QVERIFY(sessions[0].open);
        QVERIFY2(sessions[0].lastSeen > m_lastSeenBeforeRestart,
                 qPrintable(QStringLiteral("%1 <= %2").arg(sessions[0].lastSeen).arg(m_lastSeenBeforeRestart)));
        QVERIFY(sessions[0].lastSeen >= m_restartedAtMicros);

        // The fresh user replaced the cached one (written behind the restore).
        const auto storedName = [] {
            const QByteArray user = keychainValue(QStringLiteral("auth_user")).value_or(QByteArray());
            const ordered_json stored =
                ordered_json::parse(user.constData(), user.constData() + user.size(), nullptr, false);
            return stored.is_object() ? QString::fromStdString(stored.value("full_name", "")) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedName(), kRenamed, kQuickTimeoutMs);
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
