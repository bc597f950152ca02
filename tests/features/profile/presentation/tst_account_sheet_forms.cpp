// The three account sheets' logic over the real ProfileController and
// AuthController, with a scripted profile backend: what is validated, what
// is sent, what the banner says, and what happens to an outcome that arrives
// after the sheet was dismissed.
#include "features/profile/presentation/account_sheet_forms.h"
#include "wired.h"
#include "signed_in_account_of.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/profile_fakes.h"
#include "core/utils/validators.h"

#include <QSignalSpy>
#include <QtTest>

using namespace profile_testing;
using testing_support::waitUntil;

namespace {

// Several expectations depend on this name and address: the untouched values after a failure, and
// the password ratings that count them as easy guesses.
const User kAnna = User(QStringLiteral("1"), QStringLiteral("Kiss Anna"), QStringLiteral("anna@example.hu"));

// Taken from the validator, so rewording the message breaks no test. The dereference relies on an
// empty string being refused.
QString requiredMessage() { return *Validators::requiredField(QString()); }
// An accepted password gives an empty string, which is also what a form's error property holds
// when there is nothing to report.
QString passwordMessage(const QString &text) { return Validators::password(text).value_or(QString()); }

// Waits until the form's request has ended (busy went back to false).
bool settled(AccountSheetForm &form) {
    // Also true at once for a form that never became busy, so tests of a refused submit can call
    // it too. Where a request must have started, busy() is checked first.
    return waitUntil([&] { return !form.busy(); });
}

} // namespace

// Each test scripts the backend's reply before submit(), wires a form to the fixture's container,
// fills the fields and then looks at the form, at the list of backend calls and at the
// controllers. A reply pushed with a Gate is held back until the test sets open, which makes the
// time between request and answer observable.
class AccountSheetFormsTest : public QObject {
    Q_OBJECT

    // Signed in as Anna with her profile loaded.
    std::unique_ptr<Fixture> signedIn() {
        auto fixture = std::make_unique<Fixture>(kAnna);
        // Scripted before the profile is first asked for below, so its load finds an answer.
        fixture->auth->meScript.push(ok(kAnna));
        ProfileController &profile = *testing_support::accountOf(*fixture->container).profile();
        // QVERIFY cannot be used here: on failure it returns without a value, and this function
        // has to return a fixture.
        if (!waitUntil([&] { return profile.hasUser() && !profile.loading(); })) qFatal("no profile");
        return fixture;
    }

private slots:
    // --- name -------------------------------------------------------------

    void nameIsValidatedThenSentTrimmed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("empty") << "" << requiredMessage() << "";
        QTest::newRow("only blanks") << "   " << requiredMessage() << "";
        QTest::newRow("surrounding blanks trimmed") << "  Szabó Béla \t"
                                                    << ""
                                                    << "updateProfile(Szabó Béla)";
        // The form does not compare with the stored name, so saving without a change still costs
        // one request.
        QTest::newRow("unchanged name is still sent") << "Kiss Anna"
                                                      << ""
                                                      << "updateProfile(Kiss Anna)";
    }
    void nameIsValidatedThenSentTrimmed() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        auto f = signedIn();
        // Pushed for the refused rows as well; there it must stay unused, which the empty call
        // list shows.
        f->profile->updateScript.push(ok(User("1", typed.trimmed(), "anna@example.hu")));
        testing_support::Wired<EditNameForm> form(f->container.get());
        QSignalSpy succeeded(&form, &AccountSheetForm::succeeded);
        form.setName(typed);
        form.submit();
        // Read before the event loop runs again: the check happens inside submit() itself.
        QCOMPARE(form.nameError(), error);
        QVERIFY(settled(form));
        // The whole list is compared, so a second request fails the test just as a missing one
        // does.
        QCOMPARE(f->profile->calls, sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(succeeded.count(), sent.isEmpty() ? 0 : 1);
    }

    void savedNameReachesProfileAndAuthThenCloses() {
        auto f = signedIn();
        // Holds the reply so that busy() can be seen true; without it the request could end before
        // the test looks.
        auto gate = std::make_shared<Gate>();
        f->profile->updateScript.push(ok(User("1", "Szabó Béla", "anna@example.hu"), gate));
        testing_support::Wired<EditNameForm> form(f->container.get());
        QSignalSpy succeeded(&form, &AccountSheetForm::succeeded);
        form.setName("Szabó Béla");
        form.submit();
        QVERIFY(form.busy());
        gate->open = true;
        QVERIFY(settled(form));
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(form.errorText(), QString());
        // The name is held in two places, the profile and the signed-in user, and one save has to
        // update both.
        QCOMPARE(testing_support::accountOf(*f->container).profile()->fullName(), QStringLiteral("Szabó Béla"));
        QCOMPARE(f->authController().fullName(), QStringLiteral("Szabó Béla"));
    }

    // --- failures, the same for all three sheets ----------------------------

    void failureShowsInTheBannerAndKeepsTheFields_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QString>("banner");
        const QString api = QStringLiteral("Hibás jelenlegi jelszó.");
        // A backend error shows its own text; any other kind of error is replaced by the sheet's
        // fallback text, which differs from sheet to sheet in where it comes from.
        QTest::newRow("name, backend") << "name" << true << api;
        QTest::newRow("name, other") << "name" << false << EditNameForm::fallbackMessage();
        QTest::newRow("password, backend") << "password" << true << api;
        QTest::newRow("password, other") << "password" << false << ChangePasswordForm::fallbackMessage();
        QTest::newRow("email, backend") << "email" << true << api;
        QTest::newRow("email, other") << "email" << false << ChangeEmailForm::fallbackMessage();
    }
    void failureShowsInTheBannerAndKeepsTheFields() {
        QFETCH(QString, sheet);
        QFETCH(bool, apiError);
        QFETCH(QString, banner);
        auto f = signedIn();
        // The scripts carry different reply types, User for the name and Done elsewhere, so T is
        // deduced from the script passed in. JsonTypeError plays a failure that is not an
        // ApiException.
        const auto failure = [&]<class T>(Script<T> &script) {
            if (apiError)
                script.push(fail<T>(ApiException(QStringLiteral("Hibás jelenlegi jelszó."), 400)));
            else
                script.push(fail<T>(JsonTypeError("not an object")));
        };
        // Held as the base class, because submit(), busy(), errorText() and succeeded are shared
        // and the checks below are the same for each sheet.
        std::unique_ptr<AccountSheetForm> form;
        if (sheet == "name") {
            failure(f->profile->updateScript);
            auto name = std::make_unique<testing_support::Wired<EditNameForm>>(f->container.get());
            name->setName("Szabó Béla");
            form = std::move(name);
        } else if (sheet == "password") {
            failure(f->profile->passwordScript);
            auto password = std::make_unique<testing_support::Wired<ChangePasswordForm>>(f->container.get());
            password->setCurrentPassword("regijelszo");
            password->setNewPassword("ujjelszo1");
            // The confirmation must match and both passwords must pass the validator, or the form
            // would refuse locally and the scripted failure would never be reached.
            password->setConfirmation("ujjelszo1");
            form = std::move(password);
        } else {
            failure(f->profile->emailScript);
            auto email = std::make_unique<testing_support::Wired<ChangeEmailForm>>(f->container.get());
            email->setCurrentEmail("anna@example.hu");
            email->setNewEmail("uj@example.hu");
            email->setPassword("jelszo123");
            form = std::move(email);
        }
        QSignalSpy succeeded(form.get(), &AccountSheetForm::succeeded);
        form->submit();
        // Shows that a request really started; settled() alone would also pass for a form that
        // refused the input.
        QVERIFY(form->busy());
        QVERIFY(settled(*form));
        QCOMPARE(form->errorText(), banner);
        QCOMPARE(succeeded.count(), 0);
        // One call means that the failed request was not tried again.
        QCOMPARE(f->profile->calls.size(), 1);
        // the profile and the signed-in user are untouched
        QCOMPARE(testing_support::accountOf(*f->container).profile()->fullName(), QStringLiteral("Kiss Anna"));
        QCOMPARE(f->authController().email(), QStringLiteral("anna@example.hu"));
        // the fields keep what was typed
        if (auto *name = qobject_cast<EditNameForm *>(form.get())) QCOMPARE(name->name(), QStringLiteral("Szabó Béla"));
        // The cast gives null for the other sheets, so each row runs just the check for its own
        // form.
        if (auto *pw = qobject_cast<ChangePasswordForm *>(form.get()))
            QCOMPARE(pw->newPassword(), QStringLiteral("ujjelszo1"));
        if (auto *em = qobject_cast<ChangeEmailForm *>(form.get()))
            QCOMPARE(em->newEmail(), QStringLiteral("uj@example.hu"));
    }

    void aNewRequestClearsTheBannerAFailedCheckDoesNot() {
        auto f = signedIn();
        f->profile->updateScript.push(fail<User>(ApiException(QStringLiteral("Szerverhiba."), 500)));
        testing_support::Wired<EditNameForm> form(f->container.get());
        form.setName("Szabó Béla");
        form.submit();
        QVERIFY(settled(form));
        QCOMPARE(form.errorText(), QStringLiteral("Szerverhiba."));
        // Blank input is refused before a request starts, so this submit needs no scripted reply.
        form.setName("  ");
        form.submit();
        QCOMPARE(form.errorText(), QStringLiteral("Szerverhiba.")); // local check only: the banner stays
        QCOMPARE(form.nameError(), requiredMessage());
        // The gate keeps the new reply back, so an empty banner below is the work of the request's
        // start and not of its success.
        auto gate = std::make_shared<Gate>();
        f->profile->updateScript.push(ok(User("1", "Szabó Béla", "anna@example.hu"), gate));
        form.setName("Szabó Béla");
        form.submit();
        QCOMPARE(form.errorText(), QString()); // cleared as the request starts
        QCOMPARE(form.nameError(), QString());
        gate->open = true;
        QVERIFY(settled(form));
    }

    void oneRequestAtATime() {
        auto f = signedIn();
        auto gate = std::make_shared<Gate>();
        // One reply for three submits: the second and third must not reach the backend.
        f->profile->passwordScript.push(ok(Done{}, gate));
        testing_support::Wired<ChangePasswordForm> form(f->container.get());
        QSignalSpy succeeded(&form, &AccountSheetForm::succeeded);
        form.setCurrentPassword("regijelszo");
        form.setNewPassword("ujjelszo1");
        form.setConfirmation("ujjelszo1");
        form.submit();
        form.submit(); // the button is busy; Enter in the last field is ignored too
        // Now differs from the new password. Had the next submit been validated,
        // confirmationError() would hold the mismatch text.
        form.setConfirmation("mas");
        form.submit();
        QCOMPARE(form.confirmationError(), QString()); // not even validated while busy
        gate->open = true;
        QVERIFY(settled(form));
        // The confirmation is compared in the form and is not part of the request.
        QCOMPARE(f->profile->calls, QStringList{"changePassword(regijelszo,ujjelszo1)"});
        QCOMPARE(succeeded.count(), 1);
    }

    void outcomeAfterDismissalIsDropped_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void outcomeAfterDismissalIsDropped() {
        QFETCH(bool, succeeds);
        auto f = signedIn();
        auto gate = std::make_shared<Gate>();
        if (succeeds)
            f->profile->updateScript.push(ok(User("1", "Szabó Béla", "anna@example.hu"), gate));
        else
            f->profile->updateScript.push(fail<User>(ApiException(QStringLiteral("Szerverhiba."), 500), gate));
        auto form = std::make_unique<testing_support::Wired<EditNameForm>>(f->container.get());
        QSignalSpy succeeded(form.get(), &AccountSheetForm::succeeded);
        // Counts from the form's creation, so the start of the request must not emit a change
        // either while the banner is already empty.
        QSignalSpy errors(form.get(), &AccountSheetForm::errorTextChanged);
        form->setName("Szabó Béla");
        form->submit();
        // Dismissed but not deleted: the form is still alive, so the spies would catch a signal it
        // sent by mistake.
        form->close();
        gate->open = true;
        // The dismissed form is no guide to the request's progress, so the wait watches the
        // profile controller and the script instead.
        QVERIFY(waitUntil([&] {
            return !testing_support::accountOf(*f->container).profile()->loading() &&
                   f->profile->updateScript.calls() == 1;
        }));
        // Gives a signal queued behind the controller's change time to be delivered before the
        // counts are read.
        QTest::qWait(20);
        QCOMPARE(succeeded.count(), 0);
        QCOMPARE(errors.count(), 0);
        // the change itself still took effect
        QCOMPARE(f->authController().fullName(), succeeds ? QStringLiteral("Szabó Béla") : QStringLiteral("Kiss Anna"));
    }

    void formDeletedBeforeTheReply() {
        auto f = signedIn();
        auto gate = std::make_shared<Gate>();
        f->profile->emailScript.push(ok(Done{}, gate));
        auto form = std::make_unique<testing_support::Wired<ChangeEmailForm>>(f->container.get());
        form->setCurrentEmail("anna@example.hu");
        form->setNewEmail("uj@example.hu");
        form->setPassword("jelszo123");
        form->submit();
        // Stronger than close(): the object itself is gone while its request is held at the gate.
        form.reset();
        gate->open = true;
        // There is no form left to ask, so the script's call count shows that the request was
        // made.
        QVERIFY(waitUntil([&] { return f->profile->emailScript.calls() == 1; }));
        QTest::qWait(20); // nothing left to touch: no crash
    }

    // --- password -----------------------------------------------------------

    void passwordChecks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // current, new, confirmation
        QTest::addColumn<QString>("sent");
        // Two different values make the validator return its mismatch text, whatever the wording.
        const QString mismatch = *Validators::confirmPassword(QStringLiteral("a"), QStringLiteral("b"));
        // The three fields are checked in one go, so each shows its own message instead of
        // stopping at the first.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << QStringList{passwordMessage(""), passwordMessage(""),
                                              Validators::confirmPassword("", "").value_or(QString())}
                               << "";
        // The current password goes through the same validator as the new one, so a short one is
        // refused without asking the backend.
        QTest::newRow("short current password refused")
            << "rovid"
            << "ujjelszo1"
            << "ujjelszo1" << QStringList{passwordMessage("rovid"), "", ""} << "";
        // The comparison is exact: a blank is a character like any other in a password.
        QTest::newRow("confirmation differs by a trailing blank")
            << "regijelszo"
            << "ujjelszo1"
            << "ujjelszo1 " << QStringList{"", "", mismatch} << "";
        // Unlike names and addresses, passwords are not trimmed; the blanks inside the expected
        // call's brackets are the ones typed.
        QTest::newRow("sent exactly as typed")
            << " regi jelszo "
            << " uj jelszo1 "
            << " uj jelszo1 " << QStringList{"", "", ""} << "changePassword( regi jelszo , uj jelszo1 )";
        // No local rule asks for the new password to differ from the current one.
        QTest::newRow("the same password again is allowed")
            << "jelszo123"
            << "jelszo123"
            << "jelszo123" << QStringList{"", "", ""} << "changePassword(jelszo123,jelszo123)";
    }
    void passwordChecks() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        QFETCH(QString, sent);
        auto f = signedIn();
        f->profile->passwordScript.push(ok(Done{}));
        testing_support::Wired<ChangePasswordForm> form(f->container.get());
        form.setCurrentPassword(current);
        form.setNewPassword(next);
        form.setConfirmation(confirmation);
        form.submit();
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{form.currentPasswordError(), form.newPasswordError(), form.confirmationError()}), errors);
        QVERIFY(settled(form));
        QCOMPARE(f->profile->calls, sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    // The meter under "Új jelszó": the signed-in person's name and address are
    // words a guesser tries first; only the new password is rated, and a weak
    // one is still sent (the validators and the backend decide).
    void newPasswordIsRated_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QString>("label");
        // Strength 0 with no label means that there is nothing to rate, as opposed to 1, a
        // password rated very weak.
        QTest::newRow("nothing typed") << "" << 0 << "";
        // Compare with the "KovacsBela2024!" row: the same pattern of name, year and sign gets 4
        // there and 1 here, so the difference comes from the name being the signed-in user's own.
        QTest::newRow("her own name and a year") << "KissAnna2024!" << 1 << "Nagyon gyenge";
        QTest::newRow("her address's local part") << "anna2024" << 1 << "Nagyon gyenge";
        QTest::newRow("a common password") << "password" << 1 << "Nagyon gyenge";
        QTest::newRow("somebody else's name and a year") << "KovacsBela2024!" << 4 << "Erős";
        QTest::newRow("four random words") << "hajnali kávé piros esernyő" << 4 << "Erős";
    }
    void newPasswordIsRated() {
        QFETCH(QString, next);
        QFETCH(int, strength);
        QFETCH(QString, label);
        auto f = signedIn();
        f->profile->passwordScript.push(ok(Done{}));
        testing_support::Wired<ChangePasswordForm> form(f->container.get());
        // This text gets 4 as a new password in the last row, so a meter that looked at the wrong
        // field would not stay at 0.
        form.setCurrentPassword(QStringLiteral("hajnali kávé piros esernyő"));
        QCOMPARE(form.newPasswordStrength(), 0); // the current password is not rated
        form.setNewPassword(next);
        // Kept equal to the new password, so a refusal can come only from the validator.
        form.setConfirmation(next);
        QCOMPARE(form.newPasswordStrength(), strength);
        QCOMPARE(form.newPasswordStrengthLabel(), label);
        form.submit();
        QVERIFY(settled(form));
        // What should be sent follows from the validator alone, not from the rating: a password
        // rated 1 goes out if the validator accepts it.
        const bool valid = !Validators::password(next);
        QCOMPARE(f->profile->calls,
                 valid ? QStringList{"changePassword(hajnali kávé piros esernyő," + next + ")"} : QStringList());
    }

    // --- e-mail ---------------------------------------------------------------

    void emailChecks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("sent");
        // This refusal appears in the banner, although it is found locally and no request is made.
        const QString same = ChangeEmailForm::sameAddressMessage();
        QTest::newRow("same address") << "anna@example.hu"
                                      << "anna@example.hu"
                                      << "jelszo123" << same << "";
        // Addresses are compared without regard to case or outer blanks, and the capitals may be
        // on either side, as the rows below show.
        QTest::newRow("same address, other case") << "anna@example.hu"
                                                  << "Anna@Example.HU"
                                                  << "jelszo123" << same << "";
        QTest::newRow("same address within blanks") << "anna@example.hu"
                                                    << "  anna@example.hu "
                                                    << "jelszo123" << same << "";
        QTest::newRow("current address in capitals") << "ANNA@example.hu"
                                                     << "anna@EXAMPLE.hu"
                                                     << "jelszo123" << same << "";
        // The address loses its outer blanks but keeps its capitals, so the lower-casing serves
        // the comparison only. The password keeps its leading blank, seen right after the bracket.
        QTest::newRow("new address trimmed, case kept") << "anna@example.hu"
                                                        << "  Uj.Cim@Example.hu "
                                                        << " jelszo123"
                                                        << ""
                                                        << "changeEmail( jelszo123,Uj.Cim@Example.hu)";
        // Both inputs are wrong here. The password check comes first and ends the submit, so the
        // banner stays empty and the error is shown at the password field.
        QTest::newRow("short password refused first") << "anna@example.hu"
                                                      << "anna@example.hu"
                                                      << "rovid"
                                                      << ""
                                                      << "";
    }
    void emailChecks() {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, banner);
        QFETCH(QString, sent);
        auto f = signedIn();
        f->profile->emailScript.push(ok(Done{}));
        testing_support::Wired<ChangeEmailForm> form(f->container.get());
        // Watches from before the submit, because busy() read afterwards could not tell a short
        // request from none.
        QSignalSpy busy(&form, &AccountSheetForm::busyChanged);
        form.setCurrentEmail(current);
        form.setNewEmail(typed);
        form.setPassword(password);
        form.submit();
        QVERIFY(settled(form));
        QCOMPARE(form.errorText(), banner);
        // An accepted password gives an empty text on both sides, so this one line serves accepted
        // and refused rows.
        QCOMPARE(form.passwordError(), passwordMessage(password));
        QCOMPARE(f->profile->calls, sent.isEmpty() ? QStringList() : QStringList{sent});
        if (sent.isEmpty()) QCOMPARE(busy.count(), 0); // refused locally: never busy
    }

    void emailChangeLeavesTheOldAddressShown() {
        auto f = signedIn();
        f->profile->emailScript.push(ok(Done{}));
        testing_support::Wired<ChangeEmailForm> form(f->container.get());
        QSignalSpy succeeded(&form, &AccountSheetForm::succeeded);
        form.setCurrentEmail("anna@example.hu");
        form.setNewEmail("uj@example.hu");
        form.setPassword("jelszo123");
        form.submit();
        QVERIFY(settled(form));
        QCOMPARE(succeeded.count(), 1);
        // Success means that the change was requested: the profile goes on showing the old
        // address, so nobody should copy the new one into it here.
        QCOMPARE(testing_support::accountOf(*f->container).profile()->email(), QStringLiteral("anna@example.hu"));
    }
};

// Runs on a QCoreApplication, so these tests need no display; the forms must therefore work
// without GUI classes that require one.
QTEST_GUILESS_MAIN(AccountSheetFormsTest)
#include "tst_account_sheet_forms.moc"
