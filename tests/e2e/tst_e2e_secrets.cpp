// Secrets stay out of every log and every file but the keychain. With every Qt
// logging category on and the process's stderr (the app's log, the
// devserver's console, crash messages) captured, a whole run through the
// window signs in, changes the password in its sheet, sets up two-factor
// authentication in its dialog (the key and the recovery codes shown, both
// copied with their buttons), and signs in again with a recovery code. Then
// the captured output, the server's console and every file under HOME and the
// XDG folders (the keyring's own files excepted) are searched for each secret.
// The clipboard changes only with the two copies, to exactly what they copy.

#include "e2e_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <unistd.h>

#include <cstdio>

using namespace e2e;

namespace {

const QString kFullName = QStringLiteral("Titok Tamás");
const QString kEmail = QStringLiteral("titok.e2e@example.com");
const QString kPassword = QStringLiteral("Elso-Titkos-Jelszo-71");
const QString kNewPassword = QStringLiteral("Masodik-Titkos-Jelszo-72");

// QtTest takes every message for its own report on stdout; each one also goes
// to stderr here, as the app's log would outside a test.
QtMessageHandler g_testHandler = nullptr;
void alsoToStderr(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (g_testHandler) g_testHandler(type, context, message);
}

} // namespace

class EndToEndSecrets : public Story {
    Q_OBJECT

    QTemporaryDir m_capture;
    int m_realStderr = -1;
    // name -> value of every secret the run handled
    QList<QPair<QString, QByteArray>> m_secrets;
    ClipboardWatch m_clipboard;
    bool m_clipboardWorks = false;

    bool clipboardUnchanged() const { return !m_clipboardWorks || m_clipboard.unchanged(); }

    void remember(const QString &name, const QByteArray &value) {
        QVERIFY2(value.size() >= 8, qPrintable(name + QStringLiteral(" is too short to search for")));
        m_secrets.append({name, value});
    }

    // The findings of one text: which secret, and where.
    void search(const QByteArray &text, const QString &where, QStringList &findings) const {
        for (const auto &[name, value] : m_secrets)
            if (text.contains(value)) findings << name + QStringLiteral(" in ") + where;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_capture.isValid());
        // From here on everything written to stderr, by this process and by
        // the processes it starts, lands in the capture file.
        fflush(stderr);
        m_realStderr = dup(STDERR_FILENO);
        const QByteArray path = QFile::encodeName(m_capture.filePath(QStringLiteral("stderr.log")));
        FILE *file = std::fopen(path.constData(), "w");
        QVERIFY(file);
        QVERIFY(dup2(fileno(file), STDERR_FILENO) >= 0);
        std::fclose(file);
        g_testHandler = qInstallMessageHandler(alsoToStderr);
        qInfo("the capture of stderr starts here");

        QVERIFY(m_e2e.startBackend());
        QVERIFY(m_e2e.createAccount(kFullName, kEmail, kPassword));
        remember(QStringLiteral("password"), kPassword.toUtf8());
        remember(QStringLiteral("new password"), kNewPassword.toUtf8());

        // Only the two copy buttons may write to the clipboard.
        m_clipboardWorks = m_clipboard.start();
        if (!m_clipboardWorks) qInfo("this platform plug-in has no clipboard: not checked");
    }

    void signInThroughTheWindow() {
        QVERIFY(m_e2e.startApp());
        QVERIFY(m_e2e.signInToHome(kEmail, kPassword, kFullName));
        const auto token = keychainValue(QStringLiteral("access_token"));
        QVERIFY(token);
        remember(QStringLiteral("first access token"), *token);
    }

    void changePassword() {
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("avatarButton")));
        QVERIFY(m_e2e.waitForPage(QStringLiteral("profile")));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("passwordTile")));
        QVERIFY(m_e2e.waitForSheet(QStringLiteral("changePasswordSheet")));
        QVERIFY(m_e2e.fillSheet({{QStringLiteral("currentPasswordField"), kPassword},
                                 {QStringLiteral("newPasswordField"), kNewPassword},
                                 {QStringLiteral("confirmationField"), kNewPassword}}));
        QVERIFY(m_e2e.submitSheet());
        // The server takes the new password from now on.
        QCOMPARE(m_e2e
                     .call("POST", QStringLiteral("/auth/login"),
                           ordered_json{{"email", kEmail.toStdString()}, {"password", kPassword.toStdString()}})
                     .status,
                 401);
        QVERIFY(clipboardUnchanged());
    }

    // Through the profile page's dialog, both copy buttons pressed.
    void setUpTwoFactor() {
        const QString secret = m_e2e.openTwoFactorSetup();
        QVERIFY(!secret.isEmpty());
        remember(QStringLiteral("TOTP secret"), secret.toUtf8());
        QQuickItem *qr = m_e2e.windowItem(QStringLiteral("qrCode"));
        QVERIFY(qr);
        remember(QStringLiteral("otpauth URI"), qr->property("text").toString().toUtf8());
        QVERIFY(clipboardUnchanged());
        QVERIFY(m_e2e.click(m_e2e.windowItem(QStringLiteral("copySecretButton"))));
        if (m_clipboardWorks) QVERIFY(m_clipboard.nowHolds(secret));

        const QStringList codes = m_e2e.enableTwoFactorWith(totpNow(secret));
        QCOMPARE(codes.size(), 10);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            remember(QStringLiteral("recovery code %1").arg(i + 1), codes.at(i).toUtf8());
            // also as the user might type it, without its hyphen
            remember(QStringLiteral("recovery code %1 without hyphen").arg(i + 1),
                     QString(codes.at(i)).remove(u'-').toUtf8());
        }
        QVERIFY(clipboardUnchanged());
        QVERIFY(m_e2e.click(m_e2e.windowItem(QStringLiteral("copyCodesButton"))));
        if (m_clipboardWorks) QVERIFY(m_clipboard.nowHolds(codes.join(u'\n')));
        QVERIFY(m_e2e.finishTwoFactorSetup());
        m_recoveryCode = codes.last();
        QVERIFY(clipboardUnchanged());
    }

    // Signed out from the profile page, then in again on the sign-in page's
    // code step with a recovery code.
    void signInWithARecoveryCode() {
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("signOutTile")));
        QVERIFY(m_e2e.reachCodeStep(kEmail, kNewPassword));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("recoveryLink")));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(m_e2e.pageItem(QStringLiteral("recoveryField"))), kQuickTimeoutMs);
        QVERIFY(m_e2e.typeInto(QStringLiteral("recoveryField"), m_recoveryCode));
        QVERIFY(m_e2e.clickPageItem(QStringLiteral("confirmButton")));
        QVERIFY(m_e2e.waitForPage(QStringLiteral("home")));
        QVERIFY(m_e2e.homeGreets(kFullName));
        const auto token = awaitKeychainValue(QStringLiteral("access_token"));
        QVERIFY(token);
        remember(QStringLiteral("second access token"), *token);
        QVERIFY(clipboardUnchanged());
    }

    void noSecretInAnyLogOrFile() {
        // Nothing wrote to the clipboard after the copy of the codes.
        QVERIFY(clipboardUnchanged());

        m_e2e.stopApp();
        const QByteArray console = m_e2e.serverOutput();
        m_e2e.stopBackend();
        fflush(stderr);

        QFile captured(m_capture.filePath(QStringLiteral("stderr.log")));
        QVERIFY(captured.open(QIODevice::ReadOnly));
        const QByteArray log = captured.readAll();
        // Every category was on: the capture holds Qt's own debug lines too.
        QVERIFY2(log.contains("the capture of stderr starts here"), "stderr was not captured");
        QVERIFY2(log.count('\n') > 100, "too little was logged for every category to have been on");
        QVERIFY2(console.contains("listening"), "the devserver's console was not captured");

        QStringList findings;
        search(log, QStringLiteral("stderr (app log, devserver errors)"), findings);
        search(console, QStringLiteral("the devserver's console"), findings);

        const QString keyrings = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("keyrings"));
        int files = 0;
        int keychainFiles = 0;
        for (const char *variable : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const QString root = qEnvironmentVariable(variable);
            QVERIFY2(!root.isEmpty(), variable);
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (file.startsWith(keyrings + u'/')) { // the keychain itself
                    ++keychainFiles;
                    continue;
                }
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly)) continue;
                ++files;
                search(f.readAll(), file, findings);
            }
        }
        qInfo("searched %lld bytes of logs and %d files for %lld secrets", qint64(log.size() + console.size()), files,
              qint64(m_secrets.size()));
        // The walk reached the folders: the keyring's own file lies among them.
        QVERIFY(keychainFiles > 0);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QStringLiteral("; "))));
    }

    void cleanupTestCase() {
        m_e2e.stopApp();
        m_e2e.stopBackend();
        qInstallMessageHandler(g_testHandler);
        if (m_realStderr >= 0) {
            fflush(stderr);
            dup2(m_realStderr, STDERR_FILENO);
            close(m_realStderr);
        }
    }

private:
    QString m_recoveryCode;
};

int main(int argc, char **argv) {
    // Every logging category, Qt's own included, before anything logs.
    qputenv("QT_LOGGING_RULES", "*=true");
    QGuiApplication app(argc, argv);
    EndToEndSecrets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_secrets.moc"
