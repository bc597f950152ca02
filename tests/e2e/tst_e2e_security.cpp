// Account security the whole way through the real window, against the
// development backend: two-factor authentication switched on from the profile
// page with a code computed from the key the dialog shows, its recovery codes
// copied, and switched off again with a code. The server's database says what
// took effect.
//
// The clipboard is watched over the whole run: it holds a text of its own from
// the start, and only the two copy buttons may change it, each to exactly what
// it copies (the key, the codes joined by line feeds).
#include "e2e_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Biztonsági Benedek");
const QString kEmail = QStringLiteral("benedek.security@example.com");
const QString kPassword = QStringLiteral("Vedett-fiok-2026");

} // namespace

class EndToEndSecurity : public Story {
    Q_OBJECT

    ClipboardWatch m_clipboard;
    QString m_secret;
    QStringList m_recoveryCodes;

    QQuickItem *pageItem(const QString &name) const { return m_e2e.pageItem(name); }

    // The page's snack bar shows `text` (after whatever was queued before it).
    bool snackSays(const QString &text) {
        QQuickItem *page = m_e2e.currentPage();
        QObject *host = page ? page->property("snackbar").value<QObject *>() : nullptr;
        if (QTest::qWaitFor([&] { return host && host->property("currentText").toString() == text; },
                            kPageTimeoutMs))
            return true;
        qWarning("the snack bar says \"%s\", not \"%s\"",
                 host ? qPrintable(host->property("currentText").toString()) : "(no snack bar)", qPrintable(text));
        return false;
    }

    bool switchShows(bool on) {
        QQuickItem *toggle = pageItem(QStringLiteral("twoFactorSwitch"));
        if (QTest::qWaitFor([&] { return toggle && toggle->property("checked").toBool() == on; }, kQuickTimeoutMs))
            return true;
        qWarning("the two-factor switch is not %s", on ? "on" : "off");
        return false;
    }

    bool serverSaysTwoFactor(bool on) {
        ServerDatabase db(m_e2e.dbPath());
        const std::optional<UserRow> user = db.user(kEmail);
        if (user && user->twoFactorEnabled == on) return true;
        qWarning("the server has two-factor authentication %s", user ? (on ? "off" : "on") : "for nobody");
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_e2e.startBackend());
        QVERIFY(m_e2e.createAccount(kFullName, kEmail, kPassword));
        QVERIFY2(m_clipboard.start(), "this platform plug-in keeps no clipboard");
        QVERIFY(m_e2e.startApp());
        QVERIFY(m_e2e.signInToHome(kEmail, kPassword, kFullName));
        QVERIFY(m_clipboard.unchanged());
    }

    void profileShowsTwoFactorOff() {
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("avatarButton")));
        QVERIFY(m_e2e.waitForPage(QStringLiteral("profile")));
        QVERIFY(m_e2e.waitForText(kEmail));
        QVERIFY(switchShows(false));
        QVERIFY(serverSaysTwoFactor(false));
        QVERIFY(m_clipboard.unchanged());
    }

    // The switch opens the set-up; the key it shows is the one in the QR code.
    void switchOpensTheSetupWithAKey() {
        m_secret = m_e2e.openTwoFactorSetup();
        QVERIFY2(base32Decode(m_secret) && base32Decode(m_secret)->size() >= 10, qPrintable(m_secret));
        QQuickItem *qr = m_e2e.windowItem(QStringLiteral("qrCode"));
        QVERIFY(isShown(qr));
        const QString uri = qr->property("text").toString();
        QVERIFY2(uri.startsWith(QStringLiteral("otpauth://totp/")) && uri.contains(QStringLiteral("secret=") + m_secret),
                 qPrintable(uri));
        // Asked for nothing yet: the switch stays off until the code is confirmed.
        QVERIFY(switchShows(false));
        QVERIFY(serverSaysTwoFactor(false));
        QVERIFY(m_clipboard.unchanged());
    }

    void copyingTheKeyPutsExactlyTheKeyOnTheClipboard() {
        QVERIFY(m_e2e.click(m_e2e.windowItem(QStringLiteral("copySecretButton"))));
        QVERIFY(m_clipboard.nowHolds(m_secret));
        QVERIFY(snackSays(QStringLiteral("Kulcs a vágólapra másolva.")));
    }

    // A code computed from the shown key, as an authenticator app would.
    void aCodeFromTheKeyTurnsItOn() {
        const QString code = totpNow(m_secret);
        QCOMPARE(code.size(), 6);
        // Enter does not submit here: still the set-up, nothing sent.
        QVERIFY(m_e2e.typeInto(m_e2e.windowItem(QStringLiteral("setupCodeField")), code));
        m_e2e.pressKey(Qt::Key_Return);
        QVERIFY(isShown(m_e2e.windowItem(QStringLiteral("enableButton"))));
        QVERIFY(serverSaysTwoFactor(false));

        m_recoveryCodes = m_e2e.enableTwoFactorWith(code);
        QVERIFY(m_e2e.waitForText(QStringLiteral("Tartalék kódok")));
        QCOMPARE(m_recoveryCodes.size(), 10);
        for (const QString &recovery : m_recoveryCodes) QVERIFY2(recovery.size() >= 8, qPrintable(recovery));
        QVERIFY(serverSaysTwoFactor(true));
        // Seeing the codes wrote nothing: the key is still what was copied.
        QVERIFY(m_clipboard.unchanged());
    }

    void copyingTheCodesPutsExactlyTheCodesOnTheClipboard() {
        QVERIFY(m_e2e.click(m_e2e.windowItem(QStringLiteral("copyCodesButton"))));
        QVERIFY(m_clipboard.nowHolds(m_recoveryCodes.join(u'\n')));
        QVERIFY(snackSays(QStringLiteral("Kódok a vágólapra másolva.")));
    }

    void doneClosesWithTwoFactorOn() {
        QVERIFY(m_e2e.finishTwoFactorSetup());
        QVERIFY(snackSays(QStringLiteral("2FA bekapcsolva.")));
        QVERIFY(switchShows(true));
        QVERIFY(serverSaysTwoFactor(true));
        QVERIFY(m_clipboard.unchanged());
    }

    void aCodeTurnsItOffAgain() {
        QVERIFY(m_e2e.disableTwoFactorWith(totpNow(m_secret)));
        QVERIFY(snackSays(QStringLiteral("2FA kikapcsolva.")));
        QVERIFY(switchShows(false));
        QVERIFY(serverSaysTwoFactor(false));
        QVERIFY(m_clipboard.unchanged());
    }
};

QTEST_MAIN(EndToEndSecurity)
#include "tst_e2e_security.moc"
