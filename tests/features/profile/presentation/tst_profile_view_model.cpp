// What the profile page shows for each state of the profile holder, and when
// a sheet's or dialog's success is confirmed.
#include "features/profile/presentation/profile_view_model.h"
#include "wired.h"
#include "signed_in_account_of.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/profile_fakes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace profile_testing;
using testing_support::waitUntil;
using View = ProfileViewModel::View;
using Outcome = ProfileViewModel::Outcome;

namespace {
// Both users share id and e-mail and differ only in the name, so the name alone tells whether the
// earlier user or the fetched answer is showing.
const User kAnna = User(QStringLiteral("1"), QStringLiteral("Kiss Anna"), QStringLiteral("anna@example.hu"));
const User kFresh = User(QStringLiteral("1"), QStringLiteral("Kiss Anna Mária"), QStringLiteral("anna@example.hu"));

ProfileController &profileOf(Fixture &f) { return *f.holders().profile(); }
// Runs until the holder stops loading. It is useful after refresh() only because that call raises
// the loading flag before it returns; otherwise this could succeed before the request had begun.
bool idle(Fixture &f) {
    return waitUntil([&] { return !profileOf(f).loading(); });
}
} // namespace

class ProfileViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void firstLoad_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("fetched") << true << true << false << int(View::Content) << "Kiss Anna Mária"
                                 << "";
        // offline at the first open: the signed-in user, quietly
        QTest::newRow("offline, signed in") << true << false << true << int(View::Content) << "Kiss Anna"
                                            << "";
        // With nobody signed in there is no user to fall back on, so the error shows. Its text
        // depends on the kind of failure: a connection failure brings the ApiException message, a
        // wrongly shaped answer the general load message.
        QTest::newRow("offline, nobody signed in")
            << false << false << true << int(View::Error) << "" << ApiException::connectionFailedMessage();
        QTest::newRow("odd answer, nobody signed in")
            << false << false << false << int(View::Error) << "" << ProfileViewModel::loadFailedMessage();
    }
    void firstLoad() {
        QFETCH(bool, signedIn);
        QFETCH(bool, fetched);
        QFETCH(bool, apiError);
        QFETCH(int, view);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // An empty optional sets the fixture up with nobody signed in.
        Fixture f(signedIn ? std::optional<User>(kAnna) : std::nullopt);
        // The shared gate keeps the scripted answer back, which leaves time to see the Loading
        // view. The answer is queued before the model is wired, since the wiring can already start
        // the request.
        auto gate = std::make_shared<Gate>();
        if (fetched)
            f.auth->meScript.push(ok(kFresh, gate));
        else if (apiError)
            f.auth->meScript.push(fail<User>(offline(), gate));
        else
            f.auth->meScript.push(fail<User>(JsonTypeError("not an object"), gate));
        // As the page sets them; nobody signed in: holders the test keeps.
        ProfileViewModel model;
        model.setAuth(&f.authController());
        model.setAccount(&f.holders());
        QCOMPARE(model.view(), View::Loading);
        // The first load has its own view; the pull-to-refresh spinner is for content that is
        // already there.
        QVERIFY(!model.refreshing());
        gate->open = true;
        QVERIFY(idle(f));
        QCOMPARE(int(model.view()), view);
        QCOMPARE(model.fullName(), name);
        QCOMPARE(model.errorMessage(), message);
    }

    void pullToRefreshKeepsTheContentAndSpins() {
        Fixture f(kAnna);
        // Answers the first load at once. The gated answer further down belongs to the refresh, so
        // the two requests can be told apart.
        f.auth->meScript.push(ok(kAnna));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        auto gate = std::make_shared<Gate>();
        f.auth->meScript.push(ok(kFresh, gate));
        model.refresh();
        QCOMPARE(model.view(), View::Content);
        QVERIFY(model.refreshing());
        // Until the gate opens the earlier name has to stay, neither blank nor replaced by the new
        // one.
        QCOMPARE(model.fullName(), QStringLiteral("Kiss Anna"));
        gate->open = true;
        QVERIFY(idle(f));
        QVERIFY(!model.refreshing());
        QCOMPARE(model.fullName(), QStringLiteral("Kiss Anna Mária"));
    }

    // Offline pull-to-refresh: the error view, which stays while
    // "Újrapróbálom" runs, even though the error carries the earlier user.
    void failedRefreshShowsTheErrorViewUntilARetrySucceeds() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        // Replaces nothing that is loaded: the first answer has been used up, and this failure is
        // what the next refresh receives.
        f.auth->meScript.push(fail<User>(offline()));
        model.refresh();
        QVERIFY(idle(f));
        QCOMPARE(model.view(), View::Error);
        QCOMPARE(model.errorMessage(), ApiException::connectionFailedMessage());

        auto gate = std::make_shared<Gate>();
        f.auth->meScript.push(ok(kFresh, gate));
        QSignalSpy changed(&model, &ProfileViewModel::changed);
        model.refresh();
        // Shows that the retry really is running, so the checks that follow describe the time
        // during it and not the time before.
        QVERIFY(profileOf(f).loading());
        QCOMPARE(model.view(), View::Error);
        // Loading alone does not make the model refreshing: over the error view the spinner stays
        // off, unlike in a refresh over content.
        QVERIFY(!model.refreshing());
        QCOMPARE(model.errorMessage(), ApiException::connectionFailedMessage());
        gate->open = true;
        QVERIFY(idle(f));
        QCOMPARE(model.view(), View::Content);
        QCOMPARE(model.fullName(), QStringLiteral("Kiss Anna Mária"));
    }

    void accountRowTexts_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("name") << "Kiss Anna"
                              << "Kiss Anna";
        // Only the row's subtitle gets the placeholder text; fullName() itself stays empty, which
        // is checked separately.
        QTest::newRow("empty") << ""
                               << "Nincs megadva";
        // The test is for an empty string, without trimming, so three spaces count as a name and
        // come through unchanged.
        QTest::newRow("blanks shown as blanks") << "   "
                                                << "   ";
    }
    void accountRowTexts() {
        QFETCH(QString, fullName);
        QFETCH(QString, subtitle);
        Fixture f(kAnna);
        // The last argument switches two-factor on, which the model has to pass on as
        // twoFactorEnabled().
        f.auth->meScript.push(ok(User("1", fullName, "anna@example.hu", std::nullopt, true)));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        QCOMPARE(model.nameSubtitle(), subtitle);
        QCOMPARE(model.fullName(), fullName);
        QVERIFY(model.twoFactorEnabled());
    }

    void confirmations_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("message"); // empty: no snack bar
        QTest::newRow("name") << int(Outcome::NameChanged) << QVariant(true) << "Név frissítve.";
        QTest::newRow("password") << int(Outcome::PasswordChanged) << QVariant(true) << "Jelszó módosítva.";
        QTest::newRow("e-mail") << int(Outcome::EmailChangeStarted) << QVariant(true)
                                << "Megerősítő emailt küldtünk az új címre.";
        QTest::newRow("2FA on") << int(Outcome::TwoFactorEnabled) << QVariant(true) << "2FA bekapcsolva.";
        QTest::newRow("2FA off") << int(Outcome::TwoFactorDisabled) << QVariant(true) << "2FA kikapcsolva.";
        QTest::newRow("false") << int(Outcome::TwoFactorEnabled) << QVariant(false) << "";
        // An invalid QVariant is what a sheet closed without a result hands over; it must stay
        // silent like an explicit false.
        QTest::newRow("dismissed") << int(Outcome::NameChanged) << QVariant() << "";
        // QVariant(1).toBool() would be true, so a plain conversion would confirm this one. The
        // result has to hold a bool that is true.
        QTest::newRow("not exactly true") << int(Outcome::NameChanged) << QVariant(1) << "";
    }
    void confirmations() {
        QFETCH(int, outcome);
        QFETCH(QVariant, result);
        QFETCH(QString, message);
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        QSignalSpy snack(&model, &ProfileViewModel::snack);
        model.finished(Outcome(outcome), result);
        QCOMPARE(snack.count(), message.isEmpty() ? 0 : 1);
        // first().first() is the first argument of the first signal. The condition is needed
        // because first() on an empty list is not allowed, and the rows without a message record
        // no signal.
        if (!message.isEmpty()) QCOMPARE(snack.first().first().toString(), message);
    }

    void noConfirmationOnceTheContentIsGone() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        QSignalSpy snack(&model, &ProfileViewModel::snack);
        // a refresh failed meanwhile: the error view replaced the content
        f.auth->meScript.push(fail<User>(offline()));
        model.refresh();
        QVERIFY(idle(f));
        // The result is true and would be confirmed over content, as the name row above shows;
        // here the Error view alone keeps it silent.
        model.finished(Outcome::NameChanged, true);
        QCOMPARE(snack.count(), 0);

        // the page left the stack
        testing_support::Wired<ProfileViewModel> other(f.container.get());
        // A good answer brings the content back for the second model. Without it the error view
        // would already suppress the message, and the check after close() would prove nothing.
        f.auth->meScript.push(ok(kAnna));
        other.refresh();
        QVERIFY(idle(f));
        QCOMPARE(other.view(), View::Content);
        QSignalSpy otherSnack(&other, &ProfileViewModel::snack);
        // The view was Content just before, so closing is the only thing left that can hold the
        // confirmation back.
        other.close();
        other.finished(Outcome::PasswordChanged, true);
        QCOMPARE(otherSnack.count(), 0);
    }

    // Opening the page again over a user loaded before fetches the user anew in
    // the background: the content stays, without the pull-to-refresh spinner,
    // and a failure leaves it as it was (no error view over it).
    void reopeningRefreshesInTheBackground_data() {
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<QString>("email");
        QTest::newRow("a confirmed new address") << true << "uj.cim@example.hu";
        QTest::newRow("offline") << false << "anna@example.hu";
    }
    void reopeningRefreshesInTheBackground() {
        QFETCH(bool, fetched);
        QFETCH(QString, email);
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        {
            // This model lives only inside the braces. The fixture and its holders outlive it with
            // the loaded user, and that is what makes the next model a reopening and not a first
            // load.
            testing_support::Wired<ProfileViewModel> first(f.container.get());
            QVERIFY(idle(f));
        }
        // The baseline for the wait below: a second call can then only come from opening the page
        // again.
        QCOMPARE(f.auth->meScript.calls(), 1);
        auto gate = std::make_shared<Gate>();
        // Only the e-mail differs from the loaded user, so the address shows whether the
        // background answer has arrived.
        const User moved(QStringLiteral("1"), QStringLiteral("Kiss Anna"), QStringLiteral("uj.cim@example.hu"));
        if (fetched)
            f.auth->meScript.push(ok(moved, gate));
        else
            f.auth->meScript.push(fail<User>(offline(), gate));
        testing_support::Wired<ProfileViewModel> again(f.container.get());
        QSignalSpy changes(&again, &ProfileViewModel::changed);
        QCOMPARE(again.view(), View::Content);
        // The content is there from the start, so the view cannot tell that the request has begun;
        // the call count can. With the gate still shut, the next checks fall while it is running.
        QVERIFY(waitUntil([&] { return f.auth->meScript.calls() == 2; }));
        QCOMPARE(again.view(), View::Content);
        QVERIFY(!again.refreshing());
        QCOMPARE(again.email(), QStringLiteral("anna@example.hu"));
        gate->open = true;
        // Only a successful answer changes something that can be waited for. After a failure
        // nothing should move, so that row relies on the fixed pause, which gives a wrong error
        // view time to appear.
        if (fetched) QVERIFY(waitUntil([&] { return again.email() == email; }));
        QTest::qWait(30);
        QCOMPARE(again.email(), email);
        QCOMPARE(again.view(), View::Content);
        QCOMPARE(f.authController().email(), email); // home and the keychain learn it too
        // The failure must not even be announced: one changed signal would make the page update
        // itself for nothing.
        if (!fetched) QCOMPARE(changes.count(), 0);
    }

    void signOutNeedsNoRequest() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        testing_support::Wired<ProfileViewModel> model(f.container.get());
        QVERIFY(idle(f));
        model.signOut();
        // Signing out finishes later, not within signOut(), so the status has to be awaited before
        // the recorded calls are examined.
        QVERIFY(waitUntil([&] { return f.authController().status() == AuthStatus::Unauthenticated; }));
        QCOMPARE(f.profile->calls, QStringList());
        // the page keeps its holder while it slides out
        QCOMPARE(model.fullName(), QStringLiteral("Kiss Anna"));
    }
};

// The model needs no window system, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(ProfileViewModelTest)
#include "tst_profile_view_model.moc"
