// Runs the built veltrincrm: refused settings end it before any window, with a
// message and exit code 2; good ones reach the start-up lookups.
#include "test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

// The app runs as a child process, so the tests judge it by its exit status, its error output and
// the requests that reach local servers.
class StartupCliTest : public QObject {
    Q_OBJECT

    QString app;

    // Starts from the system's environment and takes out the three address variables, so that a
    // value set on the machine running the tests cannot decide a result.
    QProcessEnvironment baseEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"VELTRIN_API_BASE_URL", "VELTRIN_IP_LOOKUP_JSON_URL", "VELTRIN_IP_LOOKUP_TEXT_URL"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keep the app away from the keyring of whoever runs the tests.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

private slots:
    // Resolves the path against the test binary's own folder, not the working directory. A failure
    // here ends the run before any test tries to start a missing app.
    void initTestCase() {
        // The app is built next to the tests' folder.
        app = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../veltrincrm"));
        QVERIFY2(QFileInfo(app).isExecutable(), qPrintable(app + " is not built"));
    }

    // `named` is the option or variable that the message must mention; `environment` holds texts
    // of the form NAME=value.
    void refusedSettingsExitWithAMessage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("named");
        QTest::newRow("malformed option")
            << QStringList{"--api-base-url", "notaurl"} << QStringList{} << "--api-base-url";
        QTest::newRow("malformed variable")
            << QStringList{} << QStringList{"VELTRIN_IP_LOOKUP_JSON_URL=ftp://x"} << "VELTRIN_IP_LOOKUP_JSON_URL";
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << QStringList{} << "--no-such-option";
    }
    void refusedSettingsExitWithAMessage() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, named);
        QProcessEnvironment env = baseEnvironment();
        // Splits at the first "=" only, so a value may contain more of them: "A=b=c" gives the
        // name A and the value "b=c".
        for (const QString &a : environment) env.insert(a.section('=', 0, 0), a.section('=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(app, arguments);
        // Also false on a time-out, so an app that accepts the bad setting and keeps running fails
        // here.
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit); // not a crash
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(named), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Érvénytelen cím")) || err.contains(QStringLiteral("Ismeretlen kapcsoló")),
                 qPrintable(err));
    }

    void optionBeatsVariableInTheRunningApp() {
        // The JSON lookup of start-up goes to the address of the option, not
        // to the one of the variable.
        TestHttpServer chosen;
        TestHttpServer ignored;
        QVERIFY(chosen.start());
        QVERIFY(ignored.start());
        chosen.on("GET", "/", TestHttpServer::Answer::json(200, R"({"ip":"203.0.113.7"})"));
        ignored.on("GET", "/", TestHttpServer::Answer::json(200, R"({"ip":"198.51.100.1"})"));
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("VELTRIN_IP_LOOKUP_JSON_URL"), ignored.url().toString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(app, {"--ip-lookup-json-url", chosen.url().toString()});
        QVERIFY(process.waitForStarted(10000));
        // Handles events while it polls, and ends with the first request instead of using up the
        // 20 seconds.
        const bool asked = QTest::qWaitFor([&] { return !chosen.requests().isEmpty(); }, 20000);
        // Ended before the checks, with the outcome kept in `asked`: a failing QVERIFY2 returns at
        // once and would leave the app running.
        process.kill();
        process.waitForFinished(5000);
        QVERIFY2(asked, process.readAllStandardError().constData());
        QCOMPARE(chosen.requests().first().target, QByteArray("/?format=json"));
        QVERIFY(ignored.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(StartupCliTest)
#include "tst_startup_cli.moc"
