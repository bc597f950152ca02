// Account security the whole way through the real window, against the
// development backend: two-factor authentication switched on from the profile
// page with a code computed from the key the dialog shows, its recovery codes
// copied, and switched off again with a code; then a second device, signed in
// from outside, listed in the sessions card and signed out from its row, and
// all other devices signed out at once after the question. The server (its
// database, its answers to each token) says what took effect.
//
// The clipboard is watched over the whole run: it holds a text of its own from
// the start, and only the two copy buttons may change it, each to exactly what
// it copies (the key, the codes joined by line feeds).
#include "e2e_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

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
        if (QTest::qWaitFor([&] { return host && host->property("currentText").toString() == text; }, kPageTimeoutMs))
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

    // The sessions card's rows as shown, top to bottom: what each says, and
    // its sign-out button when it shows one.
    struct SessionRowShown {
        QStringList texts;
        QQuickItem *signOut = nullptr;
        qreal y = 0;
        bool marked() const { return texts.contains(QStringLiteral("ez az eszköz")); }
    };
    QList<SessionRowShown> sessionRows() const {
        QList<SessionRowShown> rows;
        QQuickItem *list = pageItem(QStringLiteral("sessionsList"));
        if (!isShown(list)) return rows;
        for (QQuickItem *name : findItems(list, QStringLiteral("deviceName"))) {
            if (!isShown(name)) continue;
            QQuickItem *tile = name;
            while (tile && tile->metaObject()->indexOfProperty("isCurrent") < 0) tile = tile->parentItem();
            if (!tile) continue;
            SessionRowShown row;
            collectTexts(tile, row.texts);
            QQuickItem *button = findItem(tile, QStringLiteral("revokeButton"));
            row.signOut = isShown(button) ? button : nullptr;
            row.y = tile->mapToScene(QPointF(0, 0)).y();
            rows << row;
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.y < b.y; });
        return rows;
    }

    bool rowsShown(qsizetype count) {
        if (QTest::qWaitFor([&] { return sessionRows().size() == count; }, kPageTimeoutMs)) return true;
        qWarning("the sessions card shows %lld rows, not %lld", qint64(sessionRows().size()), qint64(count));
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
        QVERIFY2(uri.startsWith(QStringLiteral("otpauth://totp/")) &&
                     uri.contains(QStringLiteral("secret=") + m_secret),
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
        // A short code and Enter: refused in the dialog, nothing sent.
        QVERIFY(m_e2e.typeInto(m_e2e.windowItem(QStringLiteral("setupCodeField")), code.left(5)));
        m_e2e.pressKey(Qt::Key_Return);
        QVERIFY(m_e2e.waitForText(QStringLiteral("Add meg a 6 jegyű kódot.")));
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

    // A second device signs in; "Frissítés" lists it below this one, whose
    // row is marked and has no sign-out button; the other row's button ends
    // that session on the server, and the list then shows this device alone.
    void anotherDeviceIsSignedOutFromItsRow() {
        QVERIFY(rowsShown(1));
        QVERIFY(sessionRows().at(0).marked());
        QVERIFY(!isShown(pageItem(QStringLiteral("revokeOthersButton"))));

        const QByteArray other = m_e2e.signInFromOutside(kEmail, kPassword);
        QVERIFY(!other.isEmpty());
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("refreshSessionsButton")));
        QVERIFY(rowsShown(2));
        const QList<SessionRowShown> rows = sessionRows();
        QVERIFY2(rows.at(0).marked(), qPrintable(rows.at(0).texts.join(u'|')));
        QVERIFY(!rows.at(0).signOut);
        // This window's row: the address the app reported, last seen just now.
        QVERIFY2(rows.at(0).texts.contains(QString::fromLatin1(kPublicIp) + QStringLiteral(" • épp most")),
                 qPrintable(rows.at(0).texts.join(u'|')));
        QVERIFY2(!rows.at(1).marked(), qPrintable(rows.at(1).texts.join(u'|')));
        QVERIFY(rows.at(1).signOut);
        QVERIFY(isShown(pageItem(QStringLiteral("revokeOthersButton"))));

        QVERIFY(m_e2e.click(rows.at(1).signOut));
        QVERIFY(snackSays(QStringLiteral("Munkamenet kijelentkeztetve.")));
        QVERIFY(rowsShown(1));
        QVERIFY(sessionRows().at(0).marked());
        QVERIFY(!isShown(pageItem(QStringLiteral("revokeOthersButton"))));
        // The server no longer takes the other device's token; this one's still works.
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, other).status, 401);
        const std::optional<QByteArray> mine = keychainValue(QStringLiteral("access_token"));
        QVERIFY(mine);
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, *mine).status, 200);
        QCOMPARE(m_e2e.shownPage(), QStringLiteral("profile"));
        QVERIFY(m_clipboard.unchanged());
    }

    // "Összes többi kijelentkeztetése" asks first: "Mégse" sends nothing,
    // "Kijelentkeztetés" ends every other session and keeps this one.
    void allOthersAreSignedOutAfterTheQuestion() {
        const QByteArray second = m_e2e.signInFromOutside(kEmail, kPassword);
        const QByteArray third = m_e2e.signInFromOutside(kEmail, kPassword);
        QVERIFY(!second.isEmpty() && !third.isEmpty());
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("refreshSessionsButton")));
        QVERIFY(rowsShown(3));

        QVERIFY(m_e2e.clickPageItem(QStringLiteral("revokeOthersButton")));
        QVERIFY(m_e2e.waitForText(
            QStringLiteral("Minden más eszközön kijelentkeztetünk. Ez az eszköz bejelentkezve marad.")));
        QVERIFY(m_e2e.click(m_e2e.waitForWindowItem(QStringLiteral("revokeOthersCancel"))));
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(m_e2e.windowItem(QStringLiteral("revokeOthersConfirm"))), kQuickTimeoutMs);
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, second).status, 200);
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, third).status, 200);
        QCOMPARE(sessionRows().size(), 3);

        QVERIFY(m_e2e.clickPageItem(QStringLiteral("revokeOthersButton")));
        QVERIFY(m_e2e.click(m_e2e.waitForWindowItem(QStringLiteral("revokeOthersConfirm"))));
        QVERIFY(snackSays(QStringLiteral("A többi munkamenet kijelentkeztetve.")));
        QVERIFY(rowsShown(1));
        QVERIFY(sessionRows().at(0).marked());
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, second).status, 401);
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, third).status, 401);
        const std::optional<QByteArray> mine = keychainValue(QStringLiteral("access_token"));
        QVERIFY(mine);
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, *mine).status, 200);
        QVERIFY(m_clipboard.unchanged());
    }
};

QTEST_MAIN(EndToEndSecurity)
#include "tst_e2e_security.moc"
