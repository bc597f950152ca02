// The account edits the whole way through, against the development backend:
// a new display name shows at home, a new password signs in, a new e-mail
// address takes effect only once the link in the mail is opened; all through
// the profile page's sheets in the real window. Then a second account signs in
// on the same window and never sees the first one's profile.
#include "e2e_fixture.h"
#include "signed_in_account_of.h"

#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/sessions_controller.h"
#include "features/profile/data/profile_repository.h"

#include "async_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Tóth Eszter");
const QString kRenamed = QStringLiteral("Tóth-Kovács Eszter");
const QString kEmail = QStringLiteral("toth.eszter@example.com");
const QString kNewEmail = QStringLiteral("eszter.toth@example.org");
const QString kPassword = QStringLiteral("Eredeti-jelszo-1");
const QString kNewPassword = QStringLiteral("Uj-jelszo-2026");

const QString kOtherName = QStringLiteral("Fekete Bence");
const QString kOtherEmail = QStringLiteral("fekete.bence@example.com");
const QString kOtherPassword = QStringLiteral("Masik-fiok-33");

} // namespace

class EndToEndProfileFlow : public Story {
    Q_OBJECT

    QString shownPage() const { return m_e2e.shownPage(); }
    QQuickItem *pageItem(const QString &name) const { return m_e2e.pageItem(name); }

    QString pageItemText(const QString &name) const {
        QQuickItem *item = pageItem(name);
        return item ? item->property("text").toString() : QString();
    }

    bool openProfileFromHome() {
        return m_e2e.waitForPage(QStringLiteral("home")) && m_e2e.clickPageItem(QStringLiteral("avatarButton")) &&
               m_e2e.waitForPage(QStringLiteral("profile"));
    }

    bool backToHome() {
        return m_e2e.clickPageItem(QStringLiteral("backButton")) && m_e2e.waitForPage(QStringLiteral("home"));
    }

    bool headerShows(const QString &name, const QString &email) {
        const bool shown = QTest::qWaitFor(
            [&] {
                return pageItemText(QStringLiteral("headerName")) == name &&
                       pageItemText(QStringLiteral("headerEmail")) == email;
            },
            kQuickTimeoutMs);
        if (!shown)
            qWarning("the header shows \"%s\" / \"%s\"", qPrintable(pageItemText(QStringLiteral("headerName"))),
                     qPrintable(pageItemText(QStringLiteral("headerEmail"))));
        return shown;
    }

    // Pull-to-refresh from the keyboard; waits until the reload has ended.
    bool refreshWithF5() {
        ProfileController *holder = profile();
        if (!holder) return false;
        bool reloading = false, ended = false;
        const QMetaObject::Connection watch = connect(holder, &ProfileController::stateChanged, this, [&] {
            if (holder->loading())
                reloading = true;
            else if (reloading)
                ended = true;
        });
        m_e2e.pressKey(Qt::Key_F5);
        const bool done = QTest::qWaitFor([&] { return ended; }, kPageTimeoutMs);
        disconnect(watch);
        if (!done) qWarning(reloading ? "the reload did not end" : "F5 did not reload the profile");
        return done;
    }

    // The profile holder the open profile page works with.
    ProfileController *profile() const {
        return m_e2e.container() ? testing_support::accountOf(*m_e2e.container()).profile() : nullptr;
    }

    bool signOutFromProfile() {
        return m_e2e.clickPageItem(QStringLiteral("signOutTile")) && m_e2e.waitForPage(QStringLiteral("login"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_e2e.startBackend());
        QVERIFY(m_e2e.createAccount(kFullName, kEmail, kPassword));
        QVERIFY(m_e2e.createAccount(kOtherName, kOtherEmail, kOtherPassword));
        QVERIFY(m_e2e.startApp());
        QVERIFY(m_e2e.signInToHome(kEmail, kPassword, kFullName));
    }

    void profileShowsTheAccount() {
        QVERIFY(openProfileFromHome());
        QVERIFY(headerShows(kFullName, kEmail));
    }

    void newNameShowsAtHome() {
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("nameTile")));
        QVERIFY(m_e2e.waitForSheet(QStringLiteral("editNameSheet")));
        // The sheet starts with the present name.
        QCOMPARE(m_e2e.sheetItem(QStringLiteral("nameField"))->property("text").toString(), kFullName);
        QVERIFY(m_e2e.fillSheet({{QStringLiteral("nameField"), kRenamed}}));
        QVERIFY(m_e2e.submitSheet());
        QVERIFY(headerShows(kRenamed, kEmail));
        QVERIFY(backToHome());
        QVERIFY(m_e2e.homeGreets(kRenamed));

        ServerDatabase db(m_e2e.dbPath());
        QCOMPARE(db.user(kEmail).value_or(UserRow{}).fullName, kRenamed);
        // The stored user follows, so a restart greets the new name too.
        const auto stored = keychainValue(QStringLiteral("auth_user"));
        QVERIFY(stored);
        QTRY_VERIFY_WITH_TIMEOUT(
            QString::fromUtf8(keychainValue(QStringLiteral("auth_user")).value_or(QByteArray())).contains(kRenamed),
            kQuickTimeoutMs);
    }

    void newPasswordSignsIn() {
        QVERIFY(openProfileFromHome());
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("passwordTile")));
        QVERIFY(m_e2e.waitForSheet(QStringLiteral("changePasswordSheet")));
        QVERIFY(m_e2e.fillSheet({{QStringLiteral("currentPasswordField"), kPassword},
                                 {QStringLiteral("newPasswordField"), kNewPassword},
                                 {QStringLiteral("confirmationField"), kNewPassword}}));
        QVERIFY(m_e2e.submitSheet());
        QVERIFY(signOutFromProfile());
        // The old password no longer opens the account; the new one does, through the window.
        QCOMPARE(m_e2e
                     .call("POST", QStringLiteral("/auth/login"),
                           {{"email", kEmail.toStdString()}, {"password", kPassword.toStdString()}})
                     .status,
                 401);
        QVERIFY(m_e2e.signInToHome(kEmail, kNewPassword, kRenamed));
    }

    void newAddressOnlyOnceTheLinkIsOpened() {
        QVERIFY(openProfileFromHome());
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("emailTile")));
        QVERIFY(m_e2e.waitForSheet(QStringLiteral("changeEmailSheet")));
        QVERIFY(m_e2e.fillSheet(
            {{QStringLiteral("newEmailField"), kNewEmail}, {QStringLiteral("passwordField"), kNewPassword}}));
        QVERIFY(m_e2e.submitSheet());
        // Asked for, not done: the page, the server and a reload still know the old address.
        QVERIFY(headerShows(kRenamed, kEmail));
        QVERIFY(refreshWithF5());
        QVERIFY(headerShows(kRenamed, kEmail));
        {
            ServerDatabase db(m_e2e.dbPath());
            QVERIFY(db.user(kEmail));
            QVERIFY(!db.user(kNewEmail));
        }
        QCOMPARE(m_e2e.mailsTo(kNewEmail).size(), size_t(1));

        QVERIFY(m_e2e.openLatestLink(kNewEmail));
        {
            ServerDatabase db(m_e2e.dbPath());
            QVERIFY(!db.user(kEmail));
            QVERIFY(db.user(kNewEmail));
        }
        QVERIFY(refreshWithF5());
        QVERIFY(headerShows(kRenamed, kNewEmail));
    }

    // What the development backend answers reads as the client expects: the
    // window's own session first and marked, another sign-in listed, signed
    // out through the holder and gone after its reload; a two-factor set-up.
    void sessionsAndSetupReadAsExpected() {
        SessionsController &sessions = *testing_support::accountOf(*m_e2e.container()).sessions();
        QVERIFY(QTest::qWaitFor([&] { return !sessions.loading(); }, kPageTimeoutMs));
        QVERIFY2(sessions.hasSessions(), qPrintable(sessions.errorMessage()));
        // Only this window's sign-in: signing out ended the first one at the backend too.
        const int before = sessions.count();
        QCOMPARE(before, 1);

        const QByteArray other = m_e2e.signInFromOutside(kNewEmail, kNewPassword);
        QVERIFY(!other.isEmpty());
        testing_support::await(sessions.refresh());
        const QList<ActiveSession> listed = sessions.sessions();
        QCOMPARE(listed.size(), before + 1);
        const ActiveSession &mine = listed.at(0);
        QVERIFY(mine.isCurrent());
        for (qsizetype i = 1; i < listed.size(); ++i) QVERIFY(!listed.at(i).isCurrent());
        // The newest other sign-in is the one from outside: listed by last activity.
        const ActiveSession &outside = listed.at(1);
        QCOMPARE(mine.platform(), QStringLiteral("linux"));
        QCOMPARE(mine.ipAddress(), QString::fromLatin1(kPublicIp));
        QVERIFY(mine.lastSeen());
        QVERIFY(!mine.deviceName().isEmpty());
        // Signed in without device headers: the backend says nothing of the device.
        QCOMPARE(outside.deviceName(), ActiveSession::unknownDevice());

        testing_support::await(sessions.revoke(outside.id()));
        QCOMPARE(sessions.count(), before);
        QVERIFY(sessions.sessions().at(0).isCurrent());
        for (const ActiveSession &s : sessions.sessions()) QVERIFY(s.id() != outside.id());
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, other).status, 401);

        ProfileRepository &repository = m_e2e.container()->read(profileRepositoryProvider);
        const TwoFactorSetup setup = testing_support::await(repository.setupTwoFactor());
        QVERIFY2(setup.otpauthUri().startsWith(QStringLiteral("otpauth://totp/")), qPrintable(setup.otpauthUri()));
        QVERIFY(setup.otpauthUri().contains(setup.secret()));
        QVERIFY(setup.secret().size() >= 16);
    }

    // Signed out, another account signs in on the same window: its profile
    // starts with a fresh load and never shows the first account.
    void anotherAccountNeverSeesTheFirst() {
        QVERIFY(signOutFromProfile());
        QVERIFY(m_e2e.signInToHome(kOtherEmail, kOtherPassword, kOtherName));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("avatarButton")));
        QStringList seen;
        (void)QTest::qWaitFor(
            [&] {
                seen << m_e2e.windowTexts();
                return shownPage() == QStringLiteral("profile") &&
                       pageItemText(QStringLiteral("headerEmail")) == kOtherEmail && !profile()->loading();
            },
            kPageTimeoutMs);
        QVERIFY(headerShows(kOtherName, kOtherEmail));
        for (const QString &text : seen)
            QVERIFY2(!text.contains(QStringLiteral("Eszter")) && !text.contains(QStringLiteral("eszter")),
                     qPrintable(text));
        QCOMPARE(profile()->email(), kOtherEmail);
    }
};

QTEST_MAIN(EndToEndProfileFlow)
#include "tst_e2e_profile_flow.moc"
