// Two-factor authentication the whole way through: an account whose second
// factor was switched on through the backend signs in through the real window
// with a code computed from its key, then with a recovery code, which the
// backend refuses the second time; and a session signed out from another
// device ends in the app at its next action, with the sign-in page saying so.
#include "e2e_fixture.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <optional>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Szabó Kinga");
const QString kEmail = QStringLiteral("szabo.2fa@example.com");
const QString kPassword = QStringLiteral("Masodik-lepes-77");
const QString kWrongCode = QStringLiteral("Érvénytelen hitelesítő kód.");
const QString kSessionEnded = QStringLiteral("A munkamenet lejárt. Jelentkezz be újra.");

} // namespace

class EndToEndTwoFactor : public Story {
    Q_OBJECT

    QByteArray m_key;
    QStringList m_recoveryCodes;

    QString shownPage() const { return m_e2e.shownPage(); }
    QQuickItem *pageItem(const QString &name) const { return m_e2e.pageItem(name); }
    QString currentCode() const { return totp(m_key, QDateTime::currentSecsSinceEpoch()); }

    bool pageSays(const QString &text) {
        if (QTest::qWaitFor([&] { return m_e2e.pageTexts().contains(text); }, kPageTimeoutMs)) return true;
        qWarning("the page does not say \"%s\"", qPrintable(text));
        return false;
    }

    bool signOutFromHome() {
        return m_e2e.clickPageItem(QStringLiteral("signOutButton")) &&
               QTest::qWaitFor([&] { return shownPage() == QStringLiteral("login"); }, kPageTimeoutMs);
    }

    // A token of another sign-in of the account ("device A"), with a code of its own.
    QByteArray signInElsewhere(const QString &recoveryCode) {
        const HttpResult r = m_e2e.call("POST", QStringLiteral("/auth/login"),
                                        {{"email", kEmail.toStdString()},
                                         {"password", kPassword.toStdString()},
                                         {"recovery_code", recoveryCode.toStdString()}});
        if (r.status != 200) qWarning("signing in elsewhere: %d %s", r.status, r.body.constData());
        return r.status == 200 ? QByteArray::fromStdString(r.json().value("access_token", "")) : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_e2e.startBackend());
        QVERIFY(m_e2e.createAccount(kFullName, kEmail, kPassword));
        // Two-factor authentication switched on through the backend, as the
        // profile's set-up dialog does it.
        const QByteArray token = m_e2e.signInFromOutside(kEmail, kPassword);
        QVERIFY(!token.isEmpty());
        const HttpResult setup = m_e2e.call("POST", QStringLiteral("/auth/2fa/setup"), {}, token);
        QCOMPARE(setup.status, 200);
        const auto key = base32Decode(QString::fromStdString(setup.json().value("secret", "")));
        QVERIFY(key && !key->isEmpty());
        m_key = *key;
        const HttpResult enabled =
            m_e2e.call("POST", QStringLiteral("/auth/2fa/enable"), {{"code", currentCode().toStdString()}}, token);
        QCOMPARE(enabled.status, 200);
        for (const auto &code : enabled.json().value("recovery_codes", ordered_json::array()))
            m_recoveryCodes << QString::fromStdString(code.get<std::string>());
        QVERIFY(m_recoveryCodes.size() >= 3);
        ServerDatabase db(m_e2e.dbPath());
        QVERIFY(db.user(kEmail) && db.user(kEmail)->twoFactorEnabled);
        // That first session is not this device's business.
        QCOMPARE(m_e2e.call("POST", QStringLiteral("/auth/sessions/revoke-others"), {}, token).status, 200);
    }

    void signInWithACodeFromTheKey() {
        QVERIFY(m_e2e.startApp());
        QVERIFY(m_e2e.reachCodeStep(kEmail, kPassword));
        // The password was right, but nothing is stored before the second step.
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
        QVERIFY(m_e2e.typeInto(QStringLiteral("codeField"), currentCode()));
        m_e2e.pressKey(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);
        QVERIFY(m_e2e.homeGreets(kFullName));
        QVERIFY(awaitKeychainValue(QStringLiteral("access_token")));
        QVERIFY(signOutFromHome());
    }

    void signInWithARecoveryCode() {
        QVERIFY(m_e2e.reachCodeStep(kEmail, kPassword));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("recoveryLink")));
        QTRY_VERIFY(pageItem(QStringLiteral("recoveryField")) && isShown(pageItem(QStringLiteral("recoveryField"))));
        QVERIFY(m_e2e.typeInto(QStringLiteral("recoveryField"), m_recoveryCodes.at(0)));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("confirmButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);
        QVERIFY(m_e2e.homeGreets(kFullName));
        QVERIFY(signOutFromHome());
    }

    void aUsedRecoveryCodeIsRefused() {
        QVERIFY(m_e2e.reachCodeStep(kEmail, kPassword));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("recoveryLink")));
        QVERIFY(m_e2e.typeInto(QStringLiteral("recoveryField"), m_recoveryCodes.at(0)));
        m_e2e.pressKey(Qt::Key_Return);
        QVERIFY(pageSays(kWrongCode));
        // Still the code step of the sign-in page, nothing stored.
        QCOMPARE(shownPage(), QStringLiteral("login"));
        QVERIFY(isShown(pageItem(QStringLiteral("recoveryField"))));
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("backLink")));
        QTRY_VERIFY(isShown(pageItem(QStringLiteral("emailField"))));
    }

    // Device B (this window) is signed in; device A signs it out; B's next
    // action lands on the sign-in page, which says why.
    void anotherDeviceSignsThisOneOut() {
        QVERIFY(m_e2e.reachCodeStep(kEmail, kPassword));
        QVERIFY(m_e2e.typeInto(QStringLiteral("codeField"), currentCode()));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("confirmButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("home"), kPageTimeoutMs);

        // Which of the account's sessions is this window's, as its own token says.
        const std::optional<QByteArray> tokenB = keychainValue(QStringLiteral("access_token"));
        QVERIFY(tokenB);
        QString sessionB;
        const HttpResult listB = m_e2e.call("GET", QStringLiteral("/auth/sessions"), {}, *tokenB);
        QCOMPARE(listB.status, 200);
        for (const auto &session : listB.json())
            if (session.value("current", false)) sessionB = QString::fromStdString(session.value("id", ""));
        QVERIFY(!sessionB.isEmpty());

        // Device A signs in and signs B out from its list of sessions.
        const QByteArray deviceA = signInElsewhere(m_recoveryCodes.at(1));
        QVERIFY(!deviceA.isEmpty());
        QCOMPARE(m_e2e.call("DELETE", QStringLiteral("/auth/sessions/") + sessionB, {}, deviceA).status, 200);

        // B's next action: its profile page, which loads the account from the backend.
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("avatarButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), QStringLiteral("login"), kPageTimeoutMs);
        QVERIFY(pageSays(kSessionEnded));
        QVERIFY(!keychainValue(QStringLiteral("access_token")));
        QVERIFY(!keychainValue(QStringLiteral("auth_user")));
        // Device A is still signed in.
        QCOMPARE(m_e2e.call("GET", QStringLiteral("/auth/me"), {}, deviceA).status, 200);
    }
};

QTEST_MAIN(EndToEndTwoFactor)
#include "tst_e2e_two_factor.moc"
