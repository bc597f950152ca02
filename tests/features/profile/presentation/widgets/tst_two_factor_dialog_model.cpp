/*
 * Takes the two-factor set-up and disable dialogs from their first request to their finished
 * signal, against a scripted backend. The set-up moves from Loading to Ready and on to
 * RecoveryCodes, or from Loading to Failed; the disable dialog has just a busy flag and an error
 * text. The value of finished tells how a dialog ended: true when the change was made, false when
 * the user backed out, and an invalid value when it was dismissed. The enabled flag is kept by the
 * account's profile controller, so it can be checked even after the dialog is gone.
 */
#include "app/app_fixture.h"
#include "wired.h"
#include "signed_in_account_of.h"

#include "features/profile/application/profile_controller.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/presentation/widgets/two_factor_dialog_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// The key has 16 characters, so it is shown as four full groups. It stands both in its own field
// and inside the URI.
const QByteArray kSetup =
    R"({"secret":"JBSWY3DPEHPK3PXP","otpauth_uri":"otpauth://totp/VeltrinCRM:anna%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=VeltrinCRM"})";

// The two-factor steps fail with something that is not a backend failure.
class BrokenRepository : public ProfileRepository {
public:
    using ProfileRepository::ProfileRepository;
    // The co_return after the throw is not reached, but it makes this a coroutine. Without it the
    // exception would leave the call itself; with it the exception is kept in the task and comes
    // out at the co_await, as it would from a real request.
    QCoro::Task<TwoFactorSetup> setupTwoFactor() override {
        throw std::runtime_error("broken");
        co_return TwoFactorSetup();
    }
    QCoro::Task<QStringList> enableTwoFactor(QString) override {
        throw std::runtime_error("broken");
        co_return QStringList();
    }
    // A task without a value needs the bare co_return for the same reason.
    QCoro::Task<void> disableTwoFactor(QString) override {
        throw std::runtime_error("broken");
        co_return;
    }
};

} // namespace

// The two-factor dialogs' logic, against a scripted backend.
class TestTwoFactorDialogModel : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    // With broken set, the profile repository is replaced by the throwing one. The override goes
    // in when the fixture is built, so a test has to choose before signing in and cannot switch
    // later. The null argument goes to the inherited constructor; the three overridden steps throw
    // without using it.
    void signIn(bool broken = false) {
        std::vector<ProviderContainer::Override> overrides;
        if (broken)
            overrides.push_back(ProviderContainer::overrideWith(
                profileRepositoryProvider,
                std::shared_ptr<ProfileRepository>(std::make_shared<BrokenRepository>(nullptr))));
        app = std::make_unique<AppFixture>(overrides);
        app->acceptLogins();
        QVERIFY(app->settle());
        await(app->auth().login(QStringLiteral("anna@example.com"), QStringLiteral("jelszo123")));
        QCOMPARE(app->auth().status(), AuthStatus::Authenticated);
    }
    // Looks up the controller of the signed-in account on each call, so signIn() must have run
    // first.
    ProfileController &profile() { return *testing_support::accountOf(*app->container).profile(); }
    // A set-up dialog that has shown its secret.
    std::unique_ptr<TwoFactorSetupModel> readySetup() {
        app->server.on("POST", "/auth/2fa/setup", TestHttpServer::Answer::json(200, kSetup));
        auto model = std::make_unique<testing_support::Wired<TwoFactorSetupModel>>(app->container.get());
        model->start();
        // QVERIFY returns without a value and cannot be used in a function that returns one, so a
        // timeout gives null and the callers check for it. Only the end of Loading is awaited, not
        // Ready itself.
        if (!waitUntil([&] { return model->stage() != TwoFactorSetupModel::Loading; })) return nullptr;
        return model;
    }

private slots:
    void cleanup() { app.reset(); }

    // The whole good path: key, code, recovery codes, done.
    void setUpAndSeeTheCodes() {
        signIn();
        // The last code is a number on purpose: it must arrive in the list as the text "333".
        app->server.on("POST", "/auth/2fa/enable",
                       TestHttpServer::Answer::json(200, R"({"recovery_codes":["aaaa-1111","bbbb-2222",333]})"));
        auto model = readySetup();
        QVERIFY(model);
        QCOMPARE(model->stage(), TwoFactorSetupModel::Ready);
        QCOMPARE(model->secret(), "JBFHX9CSUMMI2IFV");
        QVERIFY(model->otpauthUri().startsWith("otpauth://totp/"));
        QSignalSpy finished(model.get(), &TwoFactorDialogModel::finished);
        // The blanks around the code must be gone from the body that is sent, checked below.
        model->verify(QStringLiteral(" 123456 "));
        // The flag is up as soon as verify() returns, before any answer.
        QVERIFY(model->verifying());
        QVERIFY(waitUntil([&] { return model->stage() == TwoFactorSetupModel::RecoveryCodes; }));
        QCOMPARE(app->lastBody("/auth/2fa/enable").dump(), R"({"code":"123456"})");
        QCOMPARE(model->recoveryCodes(), (QStringList{"aaaa-1111", "bbbb-2222", "333"}));
        // Two-factor login is already on while the codes are being shown, before done() is called.
        // That is why cancel() has no effect at this stage: there is nothing left to back out of.
        QVERIFY(profile().twoFactorEnabled());
        QCOMPARE(finished.count(), 0);
        model->cancel(); // no way back from the codes
        QCOMPARE(finished.count(), 0);
        model->done();
        // Only done() ends the dialog here, so the user cannot lose sight of the codes by an
        // earlier finish.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first(), QVariant(true));
    }

    // Codes shorter than 6 after trimming go nowhere; others go as they are.
    void codeRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("five digits") << "12345"
                                     << "";
        QTest::newRow("a blank and five digits") << " 12345"
                                                 << "";
        // Six characters as typed but none after trimming, so the length must be measured on the
        // trimmed text.
        QTest::newRow("six blanks") << "      "
                                    << "";
        QTest::newRow("six digits") << "123456"
                                    << "123456";
        QTest::newRow("blanks around") << "\t123456 "
                                       << "123456";
        // Only the length is checked, not that the characters are digits. The backend decides on
        // the rest.
        QTest::newRow("six letters, sent unchanged") << "abcdef"
                                                     << "abcdef";
    }
    // Puts the same input through both dialogs, since the rule is the same for both.
    void codeRules() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        signIn();
        // Both requests are refused, so each dialog stays where it is and only the bodies sent
        // matter.
        app->server.on("POST", "/auth/2fa/enable", TestHttpServer::Answer::json(400, R"({"detail":"Hibás kód."})"));
        app->server.on("POST", "/auth/2fa/disable", TestHttpServer::Answer::json(400, R"({"detail":"Hibás kód."})"));
        auto setup = readySetup();
        QVERIFY(setup);
        testing_support::Wired<TwoFactorDisableModel> disable(app->container.get());
        setup->verify(typed);
        disable.submit(typed);
        if (sent.isEmpty()) {
            QCOMPARE(setup->errorText(), "Add meg a 6 jegyű kódot.");
            QCOMPARE(disable.errorText(), "Add meg a 6 jegyű kódot.");
            QVERIFY(!setup->verifying());
            QVERIFY(!disable.busy());
            // Gives a request sent by mistake time to reach the server before the counts are
            // compared with 0.
            QTest::qWait(30);
            QCOMPARE(app->requestCount("/auth/2fa/enable"), 0);
            QCOMPARE(app->requestCount("/auth/2fa/disable"), 0);
        } else {
            // the previous error is cleared when a new attempt starts
            QCOMPARE(setup->errorText(), QString());
            // Both requests run at the same time, so both must have ended before the bodies are
            // read.
            QVERIFY(waitUntil([&] { return !setup->verifying() && !disable.busy(); }));
            QCOMPARE(app->lastBody("/auth/2fa/enable")["code"].get<std::string>(), sent.toStdString());
            QCOMPARE(app->lastBody("/auth/2fa/disable")["code"].get<std::string>(), sent.toStdString());
        }
    }

    // A refused code keeps the set-up (no new secret is asked for) and says why.
    void enableFailureKeepsTheSetup_data() {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend refuses") << false << "Hibás kód.";
        QTest::newRow("something else") << true << "A kód ellenőrzése nem sikerült.";
    }
    // Here broken means an answer that cannot be read, not the throwing repository: that one would
    // already fail the set-up step, and no key would be shown to verify against.
    void enableFailureKeepsTheSetup() {
        QFETCH(bool, broken);
        QFETCH(QString, message);
        signIn();
        if (broken)
            app->server.on("POST", "/auth/2fa/enable",
                           TestHttpServer::Answer::json(200, R"({"recovery_codes":"nem lista"})"));
        else
            app->server.on("POST", "/auth/2fa/enable", TestHttpServer::Answer::json(400, R"({"detail":"Hibás kód."})"));
        auto model = readySetup();
        QVERIFY(model);
        // Kept from before the attempt, to compare once it has failed.
        const QString secret = model->secret(), uri = model->otpauthUri();
        QSignalSpy finished(model.get(), &TwoFactorDialogModel::finished);
        model->verify(QStringLiteral("654321"));
        model->verify(QStringLiteral("654321")); // ignored while the first runs
        QVERIFY(waitUntil([&] { return !model->verifying(); }));
        // One request for two calls: the second verify() sent nothing.
        QCOMPARE(app->requestCount("/auth/2fa/enable"), 1);
        QCOMPARE(model->stage(), TwoFactorSetupModel::Ready);
        QCOMPARE(model->errorText(), message);
        QCOMPARE(model->secret(), secret);
        QCOMPARE(model->otpauthUri(), uri);
        QCOMPARE(app->requestCount("/auth/2fa/setup"), 1);
        QCOMPARE(finished.count(), 0);
        // In the broken row the backend answered 200, yet the flag stays off because the answer
        // could not be read.
        QVERIFY(!profile().twoFactorEnabled());
        // and a new attempt can follow
        app->server.on("POST", "/auth/2fa/enable", TestHttpServer::Answer::json(200, R"({"recovery_codes":[]})"));
        // An empty list of codes still counts as success, so the dialog moves on.
        model->verify(QStringLiteral("111111"));
        QCOMPARE(model->errorText(), QString());
        QVERIFY(waitUntil([&] { return model->stage() == TwoFactorSetupModel::RecoveryCodes; }));
    }

    // The set-up request failed: the message instead of the set-up, and a way out with false.
    void setupFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend error") << 500 << QByteArray(R"({"detail":"Szerverhiba."})") << false << "Szerverhiba.";
        // Valid JSON of the wrong shape brings no detail, so the fixed text is shown.
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << false
                                       << "Nem sikerült elindítani a beállítást.";
        // Status and body play no part in this row: the repository throws instead of sending the
        // request.
        QTest::newRow("something else") << 200 << QByteArray() << true << "Nem sikerült elindítani a beállítást.";
    }
    void setupFailure() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, broken);
        QFETCH(QString, message);
        signIn(broken);
        app->server.on("POST", "/auth/2fa/setup", TestHttpServer::Answer::json(status, body));
        testing_support::Wired<TwoFactorSetupModel> model(app->container.get());
        // Loading is the stage even before start() is called, so it does not prove that a request
        // is running.
        QCOMPARE(model.stage(), TwoFactorSetupModel::Loading);
        model.start();
        QVERIFY(waitUntil([&] { return model.stage() != TwoFactorSetupModel::Loading; }));
        QCOMPARE(model.stage(), TwoFactorSetupModel::Failed);
        QCOMPARE(model.errorText(), message);
        QSignalSpy finished(&model, &TwoFactorDialogModel::finished);
        model.verify(QStringLiteral("123456")); // nothing to verify against
        QCOMPARE(app->requestCount("/auth/2fa/enable"), 0);
        // The way out of the Failed stage, which ends the dialog with false because nothing was
        // turned on.
        model.leaveFailed();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first(), QVariant(false));
    }

    // A missing recovery_codes field is read as an empty list and the set-up succeeds, while a
    // field of the wrong type makes it fail, as in enableFailureKeepsTheSetup().
    void emptyRecoveryList() {
        signIn();
        app->server.on("POST", "/auth/2fa/enable", TestHttpServer::Answer::json(200, "{}"));
        auto model = readySetup();
        QVERIFY(model);
        QSignalSpy snacks(model.get(), &TwoFactorDialogModel::snack);
        model->verify(QStringLiteral("123456"));
        QVERIFY(waitUntil([&] { return model->stage() == TwoFactorSetupModel::RecoveryCodes; }));
        QCOMPARE(model->recoveryCodes(), QStringList());
        // Filled first, so that an empty clipboard afterwards shows that the copy replaced the
        // text, rather than that it did nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("előtte"));
        model->copyRecoveryCodes();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().first().toString(), "Kódok a vágólapra másolva.");
    }

    // The key is shown in groups of four; a short last group stays short.
    void keyShownInGroupsOfFour_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole groups") << "JBFHX9CSUMMI2IFV"
                                      << "JBSW Y3DP EHPK 3PXP";
        // 33 characters: eight full groups and a single one left over, with no blank at the end.
        QTest::newRow("a short last group") << "CUZXLI4CSOZA7SV34MW3PCPDK42WPNVO1"
                                            << "CUZX LI4C SOZA 7SV3 4MW3 PCPD K42W PNVO 1";
        QTest::newRow("shorter than a group") << "ABC"
                                              << "ABC";
        QTest::newRow("empty") << ""
                               << "";
    }
    // grouped() is static and works on the text alone, so this test needs no sign-in and no
    // fixture.
    void keyShownInGroupsOfFour() {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(TwoFactorSetupModel::grouped(key), shown);
    }

    // The key and the codes go on the clipboard as plain text, marked secret.
    void copiesArePlainSecretText() {
        signIn();
        app->server.on("POST", "/auth/2fa/enable",
                       TestHttpServer::Answer::json(200, R"({"recovery_codes":["aaaa-1111","bbbb-2222"]})"));
        auto model = readySetup();
        QVERIFY(model);
        QSignalSpy snacks(model.get(), &TwoFactorDialogModel::snack);
        QGuiApplication::clipboard()->clear();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString()); // nothing until asked
        QCOMPARE(model->secretGroups(), QStringLiteral("JBSW Y3DP EHPK 3PXP")); // shown grouped...
        model->copySecret(); // ...copied whole
        // The mime data belongs to the clipboard and is replaced by the next copy, so it is
        // fetched again after the codes are copied.
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->text(), "JBFHX9CSUMMI2IFV");
        QVERIFY(!mime->hasHtml());
        // Clipboard managers that know this KDE hint leave content marked as secret out of their
        // history.
        QCOMPARE(mime->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        QCOMPARE(snacks.last().first().toString(), "Kulcs a vágólapra másolva.");

        model->verify(QStringLiteral("123456"));
        QVERIFY(waitUntil([&] { return model->stage() == TwoFactorSetupModel::RecoveryCodes; }));
        model->copyRecoveryCodes();
        mime = QGuiApplication::clipboard()->mimeData();
        // One code per line, with no line break after the last.
        QCOMPARE(mime->text(), "aaaa-1111\nbbbb-2222");
        QCOMPARE(mime->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        QCOMPARE(snacks.count(), 2);
    }

    void cancelReadySetup() {
        signIn();
        auto model = readySetup();
        QVERIFY(model);
        QSignalSpy finished(model.get(), &TwoFactorDialogModel::finished);
        // Before the code is accepted nothing has been turned on, so cancelling is allowed and
        // ends with false.
        model->cancel();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first(), QVariant(false));
        model->cancel();
        QCOMPARE(finished.count(), 1); // once
    }

    void disableTurnsOff() {
        signIn();
        app->server.on("POST", "/auth/2fa/disable", TestHttpServer::Answer::json(200, R"({"message":"ok"})"));
        TwoFactorDisableModel model;
        testing_support::Wired<TwoFactorDisableModel> attached(app->container.get());
        QSignalSpy finished(&attached, &TwoFactorDialogModel::finished);
        attached.submit(QStringLiteral("123456"));
        // Busy at once, which is what makes the cancel() below have no effect.
        QVERIFY(attached.busy());
        attached.cancel(); // disabled while busy
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        // The value true shows that the signal came from the answer and not from the cancel(),
        // which would have given false.
        QCOMPARE(finished.first().first(), QVariant(true));
        QVERIFY(!attached.busy());
    }

    void disableFailureStaysOpen_data() {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend refuses") << false << "Hibás kód.";
        QTest::newRow("something else") << true << "A kikapcsolás nem sikerült.";
    }
    void disableFailureStaysOpen() {
        QFETCH(bool, broken);
        QFETCH(QString, message);
        // Disabling needs no set-up step first, so the throwing repository can be used here. In
        // that row the 400 scripted below is not reached.
        signIn(broken);
        app->server.on("POST", "/auth/2fa/disable", TestHttpServer::Answer::json(400, R"({"detail":"Hibás kód."})"));
        testing_support::Wired<TwoFactorDisableModel> model(app->container.get());
        QSignalSpy finished(&model, &TwoFactorDialogModel::finished);
        model.submit(QStringLiteral("123456"));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QCOMPARE(model.errorText(), message);
        // A failure leaves the dialog open with its message, so the user can try again or cancel.
        QVERIFY(model.isOpen());
        QCOMPARE(finished.count(), 0);
        // Works again now that the request has ended; compare disableTurnsOff(), where it is
        // ignored while busy.
        model.cancel();
        QCOMPARE(finished.first().first(), QVariant(false));
    }

    // Tapped beside the disable dialog while its request runs: no value, and
    // the late answer changes nothing in the closed dialog.
    void dismissedDisableDropsTheOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("late success") << 200;
        QTest::newRow("late failure") << 400;
    }
    // dismiss() closes the dialog even while busy, unlike cancel(). The outcome is not known at
    // that point, so finished carries an invalid value instead of true or false.
    void dismissedDisableDropsTheOutcome() {
        QFETCH(int, status);
        signIn();
        TestHttpServer::Answer slow = TestHttpServer::Answer::json(status, R"({"detail":"Hibás kód."})");
        slow.delayMs = 200;
        app->server.on("POST", "/auth/2fa/disable", slow);
        testing_support::Wired<TwoFactorDisableModel> model(app->container.get());
        QSignalSpy finished(&model, &TwoFactorDialogModel::finished);
        QSignalSpy changed(&model, &TwoFactorDialogModel::changed);
        model.submit(QStringLiteral("123456"));
        model.dismiss();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().first().isValid());
        // Taken after dismiss(), so that changes made by submitting and closing are not counted;
        // only what the late answer might cause is.
        const int changes = changed.count();
        // Closing the dialog does not take the request back: it still reaches the server.
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/2fa/disable") == 1; }));
        // Twice the 200 ms delay, so the answer has arrived before the counts are compared.
        QTest::qWait(400);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(model.errorText(), QString());
    }

    // The dialog (and its page) gone before the answer: nothing is touched.
    void outcomeAfterTheDialogIsGoneIsDropped_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("set-up") << "setup";
        QTest::newRow("enable") << "enable";
        QTest::newRow("disable") << "disable";
    }
    void outcomeAfterTheDialogIsGoneIsDropped() {
        QFETCH(QString, step);
        signIn();
        TestHttpServer::Answer slowSetup = TestHttpServer::Answer::json(200, kSetup);
        TestHttpServer::Answer slowCodes = TestHttpServer::Answer::json(200, R"({"recovery_codes":["a"]})");
        TestHttpServer::Answer slowOff = TestHttpServer::Answer::json(200, "{}");
        // Enable and disable are slow in each row, but the set-up is slow only in its own. The
        // enable row thus gets to Ready quickly and is cut off at the right request.
        slowCodes.delayMs = slowOff.delayMs = 150;
        if (step == u"setup") slowSetup.delayMs = 150;
        app->server.on("POST", "/auth/2fa/setup", slowSetup);
        app->server.on("POST", "/auth/2fa/enable", slowCodes);
        app->server.on("POST", "/auth/2fa/disable", slowOff);
        if (step == u"disable") {
            auto model = std::make_unique<testing_support::Wired<TwoFactorDisableModel>>(app->container.get());
            model->submit(QStringLiteral("123456"));
            // No event loop turn lies between submit() and this, so the dialog is gone before the
            // answer can be handled.
            model.reset();
        } else {
            auto model = std::make_unique<testing_support::Wired<TwoFactorSetupModel>>(app->container.get());
            model->start();
            if (step == u"enable") {
                // verify() sends nothing until there is a set-up to verify against, so Ready has
                // to be reached first.
                QVERIFY(waitUntil([&] { return model->stage() == TwoFactorSetupModel::Ready; }));
                model->verify(QStringLiteral("123456"));
            }
            model.reset();
        }
        // the answer arrived and was taken by the controller, not by the gone dialog
        const QByteArray path = step == u"setup"    ? "/auth/2fa/setup"
                                : step == u"enable" ? "/auth/2fa/enable"
                                                    : "/auth/2fa/disable";
        QVERIFY(waitUntil([&] { return app->requestCount(path) == 1; }));
        // Covers the 150 ms delay, so the answer arrives while the dialog no longer exists.
        // Touching the destroyed model would show up here.
        QTest::qWait(300);
        // The controller took the answer in without the dialog: the flag is on although nobody was
        // left to see the codes.
        if (step == u"enable") QVERIFY(profile().twoFactorEnabled());
    }
};

// The clipboard tests need a GUI application object, which QTEST_MAIN creates when the GUI module
// is linked.
QTEST_MAIN(TestTwoFactorDialogModel)
#include "tst_two_factor_dialog_model.moc"
