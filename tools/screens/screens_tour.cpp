// veltrincrm-screens-tour: every screen of the app, in the light and then the
// dark theme, saved as the window's own grab to $VELTRIN_SCREENS_DIR/<theme>-<screen>.png,
// so two builds can be compared picture by picture (shoot_screens.sh runs it
// on the end-to-end fixture's backend and keyring, compare_screens.sh diffs).
//
// What would differ between two runs of the same build is held still: the
// caret does not blink, the avatar's pulse is held at its start and the
// header's shimmer is hidden (what they draw is the clock's, not the page's). What still differs
// from run to run: the two-factor key, its QR code and the recovery codes,
// which the backend makes new each time.
#include "e2e_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Kovács Réka");
const QString kEmail = QStringLiteral("kovacs.reka@example.com");
const QString kPassword = QStringLiteral("Tavaszi-szel-42");

#define STEP(cond)                                                                                                    \
    do {                                                                                                              \
        if (!(cond)) {                                                                                                \
            qWarning("step failed at %s:%d: %s (page %s)", __FILE__, __LINE__, #cond, qPrintable(m_e2e.shownPage())); \
            return false;                                                                                             \
        }                                                                                                             \
    } while (false)

} // namespace

class ScreensTour : public QObject {
    Q_OBJECT

    Fixture m_e2e;
    QString m_dir;
    QString m_theme;

    void settle(int ms = 700) { QTest::qWait(ms); }

    bool shot(const QString &screen) {
        // a dialog over the page pauses the header, and its return restarts it
        if (m_e2e.shownPage() == QLatin1String("profile")) holdHeaderStill();
        settle();
        const QString file = QDir(m_dir).filePath(m_theme + QLatin1Char('-') + screen + QStringLiteral(".png"));
        if (!m_e2e.window()->grabWindow().save(file)) {
            qWarning("could not save %s", qPrintable(file));
            return false;
        }
        qInfo("shot %s", qPrintable(file));
        return true;
    }

    // The header's animations held at their start: their phase is the clock's.
    void holdHeaderStill() {
        if (QQuickItem *avatar = m_e2e.pageItem(QStringLiteral("headerAvatarButton"))) {
            avatar->setProperty("running", false);
            avatar->setProperty("t", 0.0);
        }
        if (QQuickItem *shimmer = m_e2e.pageItem(QStringLiteral("headerShimmer"))) shimmer->setVisible(false);
    }

    // Escape, as a person dismisses it; done once nothing of it is left on screen.
    bool closeSheet() {
        m_e2e.pressKey(Qt::Key_Escape);
        const bool gone = QTest::qWaitFor(
            [&] {
                const QObject *sheet = m_e2e.currentPage()->property("_openSheet").value<QObject *>();
                return !sheet || !sheet->property("visible").toBool();
            },
            kPageTimeoutMs);
        settle(300);
        return gone;
    }
    bool closeDialog(const QString &itemName) {
        m_e2e.pressKey(Qt::Key_Escape);
        const bool gone = QTest::qWaitFor([&] { return !isShown(m_e2e.windowItem(itemName)); }, kPageTimeoutMs);
        settle(500);
        return gone;
    }

    // Qt's own file panel (no desktop portal here): its folder bar, once shown.
    QQuickItem *savePanelFolderBar() const {
        // popups live in the window's overlay: walk the visual tree, not the object tree
        QList<QQuickItem *> pending{m_e2e.window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (QByteArray(item->metaObject()->className()).contains("FolderBreadcrumbBar") && isShown(item))
                return item;
            pending.append(item->childItems());
        }
        return nullptr;
    }

    // "Mentés fájlba": the panel as it opens, then after moving up a folder
    // (the proposed name stays, the button still says "Mentés"); cancelled.
    bool savePanelScreens() {
        STEP(m_e2e.click(m_e2e.windowItem(QStringLiteral("saveCodesButton"))));
        STEP(QTest::qWaitFor([&] { return savePanelFolderBar() != nullptr; }, kPageTimeoutMs));
        STEP(shot(QStringLiteral("32a-save-codes-panel")));
        QQuickItem *up = savePanelFolderBar()->property("upButton").value<QQuickItem *>();
        STEP(up);
        STEP(m_e2e.click(up));
        STEP(shot(QStringLiteral("32b-save-codes-panel-folder-up")));
        m_e2e.pressKey(Qt::Key_Escape);
        STEP(QTest::qWaitFor([&] { return savePanelFolderBar() == nullptr; }, kPageTimeoutMs));
        settle(300);
        return true;
    }

    bool toProfile() {
        STEP(m_e2e.waitForPage(QStringLiteral("home")));
        STEP(m_e2e.clickPageItem(QStringLiteral("avatarButton")));
        STEP(m_e2e.waitForPage(QStringLiteral("profile")));
        STEP(QTest::qWaitFor([&] { return isShown(m_e2e.pageItem(QStringLiteral("sessionsList"))); }, kPageTimeoutMs));
        holdHeaderStill();
        return true;
    }

    bool signIn() {
        STEP(m_e2e.waitForPage(QStringLiteral("login")));
        return m_e2e.signInThroughWindow(kEmail, kPassword);
    }

    bool signOutFromProfile() {
        STEP(m_e2e.clickPageItem(QStringLiteral("signOutTile")));
        return m_e2e.waitForPage(QStringLiteral("login"));
    }

    // The profile's own choice, as a person makes it: the theme stays after sign-out.
    bool chooseTheme() {
        STEP(signIn());
        STEP(toProfile());
        QQuickItem *select = m_e2e.pageItem(QStringLiteral("themeModeSelect"));
        STEP(select);
        const int index = m_theme == QLatin1String("dark") ? 2 : 1;
        select->setProperty("currentIndex", index);
        STEP(QMetaObject::invokeMethod(select, "activated", Q_ARG(int, index)));
        settle();
        return signOutFromProfile();
    }

    bool authScreens() {
        STEP(m_e2e.waitForPage(QStringLiteral("login")));
        STEP(shot(QStringLiteral("01-login")));
        STEP(m_e2e.clickPageItem(QStringLiteral("submitButton")));
        STEP(shot(QStringLiteral("02-login-errors")));

        STEP(m_e2e.clickPageItem(QStringLiteral("registerLink")));
        STEP(m_e2e.waitForPage(QStringLiteral("register")));
        STEP(shot(QStringLiteral("03-register")));
        STEP(m_e2e.clickPageItem(QStringLiteral("submitButton")));
        STEP(shot(QStringLiteral("04-register-errors")));
        STEP(m_e2e.typeInto(QStringLiteral("nameField"), QStringLiteral("Új Felhasználó")));
        STEP(m_e2e.typeInto(QStringLiteral("emailField"), QStringLiteral("uj.%1@example.com").arg(m_theme)));
        STEP(m_e2e.typeInto(QStringLiteral("passwordField"), kPassword));
        STEP(m_e2e.typeInto(QStringLiteral("confirmField"), kPassword));
        STEP(m_e2e.clickPageItem(QStringLiteral("submitButton")));
        STEP(m_e2e.waitForPage(QStringLiteral("verify-email")));
        STEP(shot(QStringLiteral("05-verify-email")));
        STEP(m_e2e.clickPageItem(QStringLiteral("resendButton")));
        STEP(shot(QStringLiteral("05a-verify-email-resend")));
        STEP(m_e2e.clickPageItem(QStringLiteral("proceedButton")));
        STEP(m_e2e.waitForPage(QStringLiteral("login")));

        STEP(m_e2e.clickPageItem(QStringLiteral("forgotLink")));
        STEP(m_e2e.waitForPage(QStringLiteral("forgot-password")));
        STEP(shot(QStringLiteral("06-forgot-password")));
        STEP(m_e2e.clickPageItem(QStringLiteral("submitButton")));
        STEP(shot(QStringLiteral("07-forgot-password-errors")));
        STEP(m_e2e.typeInto(QStringLiteral("emailField"), kEmail));
        STEP(m_e2e.clickPageItem(QStringLiteral("submitButton")));
        STEP(QTest::qWaitFor([&] { return isShown(m_e2e.pageItem(QStringLiteral("confirmationView"))); },
                             kPageTimeoutMs));
        STEP(shot(QStringLiteral("08-forgot-password-sent")));
        STEP(m_e2e.clickPageItem(QStringLiteral("backButton")));
        return m_e2e.waitForPage(QStringLiteral("login"));
    }

    bool profileScreens() {
        STEP(signIn());
        STEP(m_e2e.waitForPage(QStringLiteral("home")));
        STEP(shot(QStringLiteral("10-home")));
        STEP(toProfile());
        STEP(shot(QStringLiteral("11-profile")));
        STEP(m_e2e.scrollIntoView(m_e2e.pageItem(QStringLiteral("sessionsList"))));
        STEP(shot(QStringLiteral("12-profile-sessions")));
        STEP(m_e2e.scrollIntoView(m_e2e.pageItem(QStringLiteral("signOutTile"))));
        STEP(shot(QStringLiteral("13-profile-end")));

        STEP(m_e2e.clickPageItem(QStringLiteral("nameTile")));
        STEP(m_e2e.waitForSheet(QStringLiteral("editNameSheet")));
        STEP(shot(QStringLiteral("20-edit-name")));
        STEP(closeSheet());
        STEP(m_e2e.clickPageItem(QStringLiteral("emailTile")));
        STEP(m_e2e.waitForSheet(QStringLiteral("changeEmailSheet")));
        STEP(shot(QStringLiteral("21-change-email")));
        STEP(closeSheet());
        STEP(m_e2e.clickPageItem(QStringLiteral("passwordTile")));
        STEP(m_e2e.waitForSheet(QStringLiteral("changePasswordSheet")));
        STEP(shot(QStringLiteral("22-change-password")));
        STEP(m_e2e.click(m_e2e.sheetItem(QStringLiteral("submitButton"))));
        STEP(shot(QStringLiteral("23-change-password-field-errors")));
        STEP(m_e2e.fillSheet({{QStringLiteral("currentPasswordField"), QStringLiteral("Nem-ez-a-jelszo-1")},
                              {QStringLiteral("newPasswordField"), QStringLiteral("Uj-jelszo-hosszu-9")},
                              {QStringLiteral("confirmationField"), QStringLiteral("Uj-jelszo-hosszu-9")}}));
        STEP(m_e2e.click(m_e2e.sheetItem(QStringLiteral("submitButton"))));
        STEP(QTest::qWaitFor([&] { return isShown(m_e2e.sheetItem(QStringLiteral("errorBanner"))); }, kPageTimeoutMs));
        STEP(shot(QStringLiteral("24-change-password-refused")));
        STEP(closeSheet());

        const QString secret = m_e2e.openTwoFactorSetup();
        STEP(!secret.isEmpty());
        STEP(shot(QStringLiteral("30-two-factor-setup")));
        STEP(m_e2e.typeInto(m_e2e.windowItem(QStringLiteral("setupCodeField")), QStringLiteral("000000")));
        STEP(m_e2e.click(m_e2e.windowItem(QStringLiteral("enableButton"))));
        STEP(QTest::qWaitFor([&] { return isShown(m_e2e.windowItem(QStringLiteral("setupErrorText"))); },
                             kPageTimeoutMs));
        STEP(shot(QStringLiteral("31-two-factor-setup-refused")));
        STEP(!m_e2e.enableTwoFactorWith(totpNow(secret)).isEmpty());
        STEP(shot(QStringLiteral("32-two-factor-recovery-codes")));
        STEP(savePanelScreens());
        STEP(m_e2e.finishTwoFactorSetup());
        STEP(shot(QStringLiteral("33-profile-two-factor-on")));

        STEP(m_e2e.clickPageItem(QStringLiteral("twoFactorSwitch")));
        QQuickItem *field = m_e2e.waitForWindowItem(QStringLiteral("disableCodeField"));
        STEP(field);
        STEP(shot(QStringLiteral("34-two-factor-disable")));
        STEP(m_e2e.typeInto(field, QStringLiteral("000000")));
        STEP(m_e2e.click(m_e2e.windowItem(QStringLiteral("disableButton"))));
        STEP(QTest::qWaitFor([&] { return isShown(m_e2e.windowItem(QStringLiteral("disableErrorText"))); },
                             kPageTimeoutMs));
        STEP(shot(QStringLiteral("35-two-factor-disable-refused")));
        STEP(closeDialog(QStringLiteral("disableCodeField")));
        // Off again, so that the next theme's tour starts from the same account.
        STEP(m_e2e.disableTwoFactorWith(totpNow(secret)));
        return signOutFromProfile();
    }

    bool tour(const QString &theme) {
        m_theme = theme;
        return chooseTheme() && authScreens() && profileScreens();
    }

private slots:
    void initTestCase() {
        m_dir = qEnvironmentVariable("VELTRIN_SCREENS_DIR");
        QVERIFY2(!m_dir.isEmpty() && QDir().mkpath(m_dir), "VELTRIN_SCREENS_DIR names the folder for the pictures");
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        QVERIFY(m_e2e.startBackend());
        QVERIFY(m_e2e.createAccount(kFullName, kEmail, kPassword));
        // Two more devices, so the sessions card has a list to show.
        QVERIFY(!m_e2e.signInFromOutside(kEmail, kPassword).isEmpty());
        QVERIFY(!m_e2e.signInFromOutside(kEmail, kPassword).isEmpty());
        QVERIFY(m_e2e.startApp());
        // VELTRIN_SCREENS_WIDTH=400: the same tour in a narrow window
        if (const int width = qEnvironmentVariableIntValue("VELTRIN_SCREENS_WIDTH"); width > 0)
            m_e2e.window()->resize(width, m_e2e.window()->height());
    }
    void light() { QVERIFY(tour(QStringLiteral("light"))); }
    void dark() { QVERIFY(tour(QStringLiteral("dark"))); }
    void cleanup() {
        if (QTest::currentTestFailed()) m_e2e.dumpState();
    }
    void cleanupTestCase() {
        m_e2e.stopApp();
        m_e2e.stopBackend();
    }
};

QTEST_MAIN(ScreensTour)
#include "screens_tour.moc"
