// The profile and sessions holders over scripted repositories, with the real
// AuthController: the states they pass through (as one log, interleaved with
// the authentication state's changes), what reaches the AuthController and in
// which order, overlapping operations, and the holders being discarded when
// their account signs out.
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/sessions_controller.h"
#include "features/profile/application/signed_in_account.h"
#include "profile_fakes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace profile_testing;
using testing_support::await;
using testing_support::waitUntil;

namespace {

// kAnna and kFresh share the id "1" and differ in name only, so a log line shows whether the
// signed-in user or the fetched record is on display. kBela has an id of his own and stands for
// another account.
const User kAnna = user(QStringLiteral("Kiss Anna"), QStringLiteral("1"));
const User kFresh = user(QStringLiteral("Kiss Anna Mária"), QStringLiteral("1"));
const User kBela = user(QStringLiteral("Nagy Béla"), QStringLiteral("2"));

// An ApiException brings its own text, while for an error such as JsonTypeError the state's
// message is empty. The empty case becomes "<other>" so that it stands out in a log line:
// "error:<other>" rather than a bare "error:".
QString failureText(const QString &message) { return message.isEmpty() ? QStringLiteral("<other>") : message; }

// Turns a state into one line of text, so that a whole sequence of states can be compared as a
// QStringList. Whatever the state carries besides its kind goes in brackets: a refresh over kFresh
// gives "loading[Kiss Anna Mária]", and its failure "error:...[prev Kiss Anna Mária]".
QString describe(const ProfileController::State &s) {
    // A null user gives an empty string. "+2fa" appears only while the flag is on, so an expected
    // line without it also asserts that the flag is off.
    const auto name = [](const User *u) {
        return u ? u->fullName() + (u->twoFactorEnabled() ? "+2fa" : "") : QString();
    };
    switch (s.kind()) {
    case ProfileController::State::Kind::Data: return QStringLiteral("data:") + name(s.value());
    case ProfileController::State::Kind::Loading: {
        QString text = QStringLiteral("loading");
        // The value and the error are tested separately because a reload keeps what was there
        // before it. A first load has neither and reads plain "loading"; a reload after a failed
        // first load reads "loading[!message]".
        if (s.hasValue()) text += QStringLiteral("[") + name(s.value()) + QStringLiteral("]");
        if (s.hasError()) text += QStringLiteral("[!") + failureText(s.errorMessage()) + QStringLiteral("]");
        return text;
    }
    case ProfileController::State::Kind::Error: {
        QString text = QStringLiteral("error:") + failureText(s.errorMessage());
        // In an error state the user shown before is read through currentValue(). The bracket is
        // left out when there was none, so "error:<other>" also says that nothing was carried
        // over.
        if (s.currentValue()) text += QStringLiteral("[prev ") + name(s.currentValue()) + QStringLiteral("]");
        return text;
    }
    }
    return {};
}

// Same format as for the profile, with the session ids in place of the name. The ids bring their
// own brackets, so a failed reload over a and b ends in "[prev [a,b]]", with two pairs.
QString describe(const SessionsController::State &s) {
    const auto ids = [](const QList<ActiveSession> *list) {
        QStringList out;
        if (list)
            for (const ActiveSession &a : *list) out << a.id();
        return QStringLiteral("[") + out.join(u',') + QStringLiteral("]");
    };
    switch (s.kind()) {
    case SessionsController::State::Kind::Data: return QStringLiteral("data") + ids(s.value());
    case SessionsController::State::Kind::Loading:
        // hasValue() is asked before ids() is called because ids() writes "[]" for a null list.
        // Without the check a first load would read "loading[]" and look like a reload over an
        // empty list.
        return QStringLiteral("loading") + (s.hasValue() ? ids(s.value()) : QString()) +
               (s.hasError() ? QStringLiteral("[!") + failureText(s.errorMessage()) + "]" : QString());
    case SessionsController::State::Kind::Error:
        return QStringLiteral("error:") + failureText(s.errorMessage()) +
               (s.currentValue() ? QStringLiteral("[prev ") + ids(s.currentValue()) + "]" : QString());
    }
    return {};
}

// The session with the first id is the one marked as current: {"a", "b"} makes a current and b
// not. first() is reached only inside the loop, so an empty list of ids is allowed and gives an
// empty list.
QList<ActiveSession> sessionsWithIds(const QStringList &ids) {
    QList<ActiveSession> list;
    for (const QString &id : ids)
        list.append(ActiveSession(id, QStringLiteral("Gép ") + id, QStringLiteral("linux"), QStringLiteral("10.0.0.1"),
                                  std::nullopt, id == ids.first()));
    return list;
}

// One log of both holders' states and the authentication state's users, in order.
struct Log {
    QStringList lines;
    // Lines are added while the signal is being emitted, so their order is the order of the
    // changes; that is how the tests see "auth:" come before "data:". Nothing from before the call
    // is recorded. The lambda holds this log's address, so the log must not be moved or copied
    // once it watches something.
    void watch(AuthController &auth) {
        QObject::connect(&auth, &AuthController::stateChanged, &auth, [this, &auth] {
            lines << QStringLiteral("auth:") +
                         (auth.state().user
                              ? auth.state().user->fullName() + (auth.state().user->twoFactorEnabled() ? "+2fa" : "")
                              : QStringLiteral("-"));
        });
    }
    void watch(ProfileController &p) {
        // The emitter is also the context object of the connection, so the connection ends with
        // the holder and its reference is not used after the holder is deleted at sign-out.
        QObject::connect(&p, &ProfileController::stateChanged, &p, [this, &p] { lines << describe(p.state()); });
    }
    void watch(SessionsController &s) {
        QObject::connect(&s, &SessionsController::stateChanged, &s, [this, &s] { lines << describe(s.state()); });
    }
};

// An exception_ptr can only be examined by throwing it again. It must not be null:
// std::rethrow_exception has no defined behaviour for that, so the callers first check that there
// is an error.
bool isApiException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// ApiException is caught first so that its own message() is used; other standard exceptions give
// what(). Anything not derived from std::exception passes through to the caller.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Runs the task to its end and hands back what it threw, or nullptr if it succeeded. The exception
// keeps its type, so a test can check both the kind and the text of what the caller of an action
// receives.
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The profile holder, read as the profile page reads it, with its first build done.
ProfileController *builtProfile(Fixture &f, Log *log = nullptr) {
    // Asking for the holder starts its first load, so the answer must already be in meScript. The
    // log is attached before the wait and therefore gets the result of the load, but not the
    // loading state, which was entered before anyone could watch.
    ProfileController *profile = f.holders().profile();
    if (log) log->watch(*profile);
    waitUntil([&] { return !profile->state().isLoading(); });
    return profile;
}

// The data tables carry these values as int, and the test casts them back for its switch.
enum class Action { ChangeName, ChangePassword, ChangeEmail, BeginSetup, Enable, Disable };

} // namespace

// Each test builds its own Fixture, so no scripted answer or account leaks into the next one.
// Answers are used in the order they were pushed: the first in meScript belongs to the first load,
// the next to the refresh. An answer given a Gate is held back until the test opens it, which lets
// a test decide which of two operations ends first.
class ProfileControllersTest : public QObject {
    Q_OBJECT

private slots:
    // --- ProfileController: build -------------------------------------------------

    void buildStates_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("answer"); // 0 fresh user, 1 ApiException, 2 another error
        QTest::addColumn<QStringList>("states");
        // The lists hold neither "loading", as the holder is already loading when the log is
        // attached, nor any "auth:" line, as a build leaves the authentication state alone.
        QTest::newRow("online") << true << 0 << QStringList{"data:Kiss Anna Mária"};
        // The first open while offline shows who is signed in, and no error.
        QTest::newRow("offline, signed in: fallback") << true << 1 << QStringList{"data:Kiss Anna"};
        QTest::newRow("odd answer, signed in: fallback") << true << 2 << QStringList{"data:Kiss Anna"};
        QTest::newRow("offline, nobody signed in")
            << false << 1 << QStringList{"error:Nem sikerült elérni a szervert."};
        QTest::newRow("odd answer, nobody signed in") << false << 2 << QStringList{"error:<other>"};
    }
    void buildStates() {
        QFETCH(bool, signedIn);
        QFETCH(int, answer);
        QFETCH(QStringList, states);
        // The user has to be wrapped in an optional here: a plain User and std::nullopt have no
        // common type for the conditional operator.
        Fixture f(signedIn ? std::optional<User>(kAnna) : std::nullopt);
        if (answer == 0) f.auth->meScript.push(ok(kFresh));
        if (answer == 1) f.auth->meScript.push(fail<User>(offline()));
        if (answer == 2) f.auth->meScript.push(fail<User>(JsonTypeError("shape")));
        Log log;
        // Watched before the holder exists, so even a change made while the holder is being
        // created would add an "auth:" line and fail the comparison.
        log.watch(f.authController());

        ProfileController *profile = f.holders().profile();
        // Checked before the event loop runs again: the very first read must already report
        // loading, with neither a user nor an error.
        QVERIFY(profile->state().isLoading());
        QVERIFY(!profile->hasUser() && !profile->hasError());
        log.watch(*profile);
        QVERIFY(waitUntil([&] { return !profile->state().isLoading(); }));
        QCOMPARE(log.lines, states);
        // One call in every row: a failed fetch is not tried again, whether it ends in the
        // fallback or in an error.
        QCOMPARE(f.auth->meScript.calls(), 1);
        // Build neither stores the user nor hands it to the AuthController.
        QVERIFY(f.auth->cached.isEmpty());
        // In the online row the holder shows "Kiss Anna Mária" while the AuthController still says
        // "Kiss Anna": a build updates the page only.
        QCOMPARE(f.authController().fullName(), signedIn ? kAnna.fullName() : QString());
        // The expectation follows from the row's own text. In the two fallback rows the fetch
        // failed, yet the state is "data:Kiss Anna" and hasError() must be false.
        QCOMPARE(profile->hasError(), !states.first().startsWith("data"));
        // The error of a failed first load is the failure itself.
        if (profile->hasError()) QCOMPARE(isApiException(profile->state().error()), answer == 1);
    }

    // --- ProfileController: refresh -------------------------------------------------

    void refreshStates_data() {
        QTest::addColumn<bool>("buildOnline");
        QTest::addColumn<bool>("refreshOnline");
        QTest::addColumn<QStringList>("states");
        // A successful refresh tells the AuthController first and changes its own state second, so
        // the "auth:" line has to come before the final "data:" line.
        QTest::newRow("online, then online")
            << true << true
            << QStringList{"data:Kiss Anna Mária", "loading[Kiss Anna Mária]", "auth:Nagy Béla", "data:Nagy Béla"};
        // No fallback on refresh: the error carries the user shown before.
        QTest::newRow("online, then offline")
            << true << false
            << QStringList{"data:Kiss Anna Mária", "loading[Kiss Anna Mária]",
                           "error:Nem sikerült elérni a szervert.[prev Kiss Anna Mária]"};
        QTest::newRow("first open offline, then a pull offline")
            << false << false
            << QStringList{"data:Kiss Anna", "loading[Kiss Anna]",
                           "error:Nem sikerült elérni a szervert.[prev Kiss Anna]"};
        QTest::newRow("first open offline, then online")
            << false << true << QStringList{"data:Kiss Anna", "loading[Kiss Anna]", "auth:Nagy Béla", "data:Nagy Béla"};
    }
    void refreshStates() {
        QFETCH(bool, buildOnline);
        QFETCH(bool, refreshOnline);
        QFETCH(QStringList, states);
        Fixture f(kAnna);
        // This answer serves the first load; the one pushed after it serves the refresh. If the
        // first one fails, the holder falls back to kAnna, and "Kiss Anna" is then what the
        // refresh starts from.
        f.auth->meScript.push(buildOnline ? ok(kFresh) : fail<User>(offline()));
        // (a different name, so the log shows which fetch it came from)
        f.auth->meScript.push(refreshOnline ? ok(user(QStringLiteral("Nagy Béla"), QStringLiteral("1")))
                                            : fail<User>(offline()));
        Log log;
        log.watch(f.authController());
        auto profile = builtProfile(f, &log);

        await(profile->refresh()); // never throws
        QCOMPARE(log.lines, states);
        // A refreshed user is stored through the AuthController; a failed one stores nothing.
        QCOMPARE(f.auth->cached.size(), refreshOnline ? 1 : 0);
        QCOMPARE(profile->hasError(), !refreshOnline);
        if (!refreshOnline) {
            QVERIFY(!profile->hasUser()); // the error view shows, not the old user
            QCOMPARE(profile->errorMessage(), ApiException::connectionFailedMessage());
        }
    }

    void refreshFromAnErrorShowsTheErrorUntilItEnds() {
        Fixture f(std::nullopt);
        f.auth->meScript.push(fail<User>(offline()));
        // Holds the second fetch open, so that the state in the middle of the refresh can be
        // looked at before it ends.
        auto gate = std::make_shared<Gate>();
        f.auth->meScript.push(fail<User>(JsonTypeError("shape"), gate));
        Log log;
        auto profile = builtProfile(f, &log);
        auto refresh = start(profile->refresh());
        // Both are true at once: the holder is loading again but keeps the earlier error until the
        // new result replaces it.
        QVERIFY(profile->hasError() && profile->loading());
        gate->open = true;
        QVERIFY(waitUntil([&] { return refresh->finished; }));
        // The fetch threw a JsonTypeError, but the refresh itself ends normally. The failure
        // reaches the page through the state alone.
        QVERIFY(!refresh->error);
        QCOMPARE(log.lines, (QStringList{"error:Nem sikerült elérni a szervert.",
                                         "loading[!Nem sikerült elérni a szervert.]", "error:<other>"}));
        QCOMPARE(profile->errorMessage(), QString()); // not an ApiException: the view's own text
    }

    void refreshDuringTheFirstLoadDoesNotEnterRefreshing() {
        Fixture f(kAnna);
        auto gate = std::make_shared<Gate>();
        // Only the first load is gated. The refresh gets the second answer at once and so
        // overtakes the load that was started before it.
        f.auth->meScript.push(ok(kFresh, gate));
        f.auth->meScript.push(ok(kBela));
        Log log;
        ProfileController *profile = f.holders().profile();
        log.watch(*profile);
        log.watch(f.authController());
        await(profile->refresh());
        gate->open = true;
        // Three lines are due: two from the refresh, which writes both states, and one from the
        // build, which writes only the holder. There is no "loading" line, since the holder was
        // already loading when the refresh began.
        QVERIFY(waitUntil([&] { return log.lines.size() == 3; }));
        // The refresh ended first; the build ended last and wins.
        QCOMPARE(log.lines, (QStringList{"auth:Nagy Béla", "data:Nagy Béla", "data:Kiss Anna Mária"}));
    }

    // --- ProfileController: actions -------------------------------------------------

    void changeNameAppliesTheBackendsRecordAuthFirst() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        // The backend decides what is stored (here: trimmed).
        f.profile->updateScript.push(ok(user(QStringLiteral("Kiss Panna"), QStringLiteral("1"))));
        Log log;
        log.watch(f.authController());
        auto profile = builtProfile(f, &log);

        await(profile->changeName(QStringLiteral(" Kiss Panna ")));
        // The blanks inside the parentheses show that the holder passes the text on untouched. The
        // name shown afterwards comes from the answer, which is why it has none.
        QCOMPARE(f.profile->calls, QStringList{"updateProfile( Kiss Panna )"});
        // There is no "loading" between the two "data:" lines: the page keeps showing the old name
        // while the change is running.
        QCOMPARE(log.lines, (QStringList{"data:Kiss Anna", "auth:Kiss Panna", "data:Kiss Panna"}));
        QCOMPARE(f.auth->cached.size(), 1);
        QCOMPARE(f.auth->cached.first().fullName(), QStringLiteral("Kiss Panna"));
        QCOMPARE(profile->fullName(), QStringLiteral("Kiss Panna"));
    }

    void forwardingActionsChangeNoState() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        f.profile->passwordScript.push(ok(Done{}));
        f.profile->emailScript.push(ok(Done{}));
        f.profile->setupScript.push(ok(TwoFactorSetup(QStringLiteral("JBSW"), QStringLiteral("otpauth:x"))));
        Log log;
        log.watch(f.authController());
        auto profile = builtProfile(f, &log);
        // Drops the "data:Kiss Anna" of the first load, so that an empty log further down means
        // the three actions emitted nothing.
        log.lines.clear();

        // The blanks are part of the input on purpose. A password with its blanks removed would be
        // a different password, so both must arrive exactly as given.
        await(profile->changePassword(QStringLiteral(" régi "), QStringLiteral(" új ")));
        await(profile->changeEmail(QStringLiteral("Jelszo-1"), QStringLiteral(" uj@example.hu ")));
        const TwoFactorSetup setup = await(profile->beginTwoFactorSetup());

        QCOMPARE(setup, TwoFactorSetup(QStringLiteral("JBSW"), QStringLiteral("otpauth:x")));
        QCOMPARE(f.profile->calls, (QStringList{"changePassword( régi , új )", "changeEmail(Jelszo-1, uj@example.hu )",
                                                "setupTwoFactor()"}));
        // The address stays the old one until a later load brings the new one.
        QVERIFY(log.lines.isEmpty());
        QCOMPARE(profile->email(), kAnna.email());
        QVERIFY(f.auth->cached.isEmpty());
    }

    void enableTwoFactor_data() {
        QTest::addColumn<int>("holder"); // 0 data, 1 error carrying a user, 2 first load running, 3 error without one
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("applied");
        QTest::newRow("data") << 0 << QStringList{"auth:Kiss Anna+2fa", "data:Kiss Anna+2fa"} << true;
        // The user carried by the error is enough to work with: the flag is set on that user, and
        // the holder goes from the error back to data.
        QTest::newRow("error carrying the previous user")
            << 1 << QStringList{"auth:Kiss Anna+2fa", "data:Kiss Anna+2fa"} << true;
        // Here, and in the row below, the call succeeds and the codes reach the caller, but the
        // holder has no user to set the flag on, so neither state changes.
        QTest::newRow("before any user") << 2 << QStringList{} << false;
        QTest::newRow("failed first load, nobody signed in") << 3 << QStringList{} << false;
    }
    void enableTwoFactor() {
        QFETCH(int, holder);
        QFETCH(QStringList, states);
        QFETCH(bool, applied);
        Fixture f(holder == 3 ? std::nullopt : std::optional<User>(kAnna));
        // Used only by the row where the first load must still be running when the action is
        // called; the other rows never wait on it.
        auto firstLoad = std::make_shared<Gate>();
        if (holder == 0 || holder == 1) f.auth->meScript.push(ok(kAnna));
        if (holder == 1) f.auth->meScript.push(fail<User>(offline()));
        if (holder == 2) f.auth->meScript.push(ok(kAnna, firstLoad));
        if (holder == 3) f.auth->meScript.push(fail<User>(offline()));
        f.profile->enableScript.push(ok(QStringList{"1111-2222", "3333-4444"}));

        ProfileController *profile = f.holders().profile();
        if (holder != 2) QVERIFY(waitUntil([&] { return !profile->loading(); }));
        // Uses up the second, failing answer. The holder is now in an error state that carries
        // kAnna.
        if (holder == 1) await(profile->refresh());
        // The copy is taken, and the log attached, only once the starting state is reached. The
        // log therefore holds nothing but the effects of the action, and the copy can be compared
        // with the outcome.
        const ProfileController::State before = profile->state();
        Log log;
        log.watch(*profile);
        log.watch(f.authController());

        const QStringList codes = await(profile->enableTwoFactor(QStringLiteral("123456")));
        QCOMPARE(codes, (QStringList{"1111-2222", "3333-4444"}));
        QCOMPARE(f.profile->calls, QStringList{"enableTwoFactor(123456)"});
        QCOMPARE(log.lines, states);
        // In the row with the running first load kAnna is signed in, yet her flag stays off here:
        // without a user in the holder the AuthController is not updated either.
        QCOMPARE(f.authController().twoFactorEnabled(), applied);
        QCOMPARE(f.auth->cached.size(), applied ? 1 : 0);
        if (applied) {
            // Only the flag changed: the rest of the user is the one held before.
            QCOMPARE(*profile->state().value(), before.currentValue()->copyWith(true));
        } else {
            QCOMPARE(describe(profile->state()), describe(before));
        }
        firstLoad->open = true;
    }

    void disableTwoFactorTurnsTheFlagOff() {
        // The third argument turns the flag on. The signed-in user and the fetched one both have
        // it, so the switch to off shows in both states.
        const User anna2fa = user(QStringLiteral("Kiss Anna"), QStringLiteral("1"), true);
        Fixture f(anna2fa);
        f.auth->meScript.push(ok(anna2fa));
        f.profile->disableScript.push(ok(Done{}));
        Log log;
        log.watch(f.authController());
        auto profile = builtProfile(f, &log);
        await(profile->disableTwoFactor(QStringLiteral(" ABCD-EFGH ")));
        QCOMPARE(f.profile->calls, QStringList{"disableTwoFactor( ABCD-EFGH )"});
        QCOMPARE(log.lines, (QStringList{"data:Kiss Anna+2fa", "auth:Kiss Anna", "data:Kiss Anna"}));
        QVERIFY(!profile->twoFactorEnabled());
    }

    // A failed action leaves both states exactly as they were; the caller gets the error as it was raised.
    void failedActionsChangeNothing_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("api");
        const QList<QPair<Action, const char *>> actions = {
            {Action::ChangeName, "changeName"},   {Action::ChangePassword, "changePassword"},
            {Action::ChangeEmail, "changeEmail"}, {Action::BeginSetup, "beginTwoFactorSetup"},
            {Action::Enable, "enableTwoFactor"},  {Action::Disable, "disableTwoFactor"}};
        // Six actions with two kinds of error each give twelve rows, for example "changeName
        // ApiException" and "changeName other error".
        for (const auto &[action, name] : actions) {
            QTest::addRow("%s ApiException", name) << int(action) << true;
            QTest::addRow("%s other error", name) << int(action) << false;
        }
    }
    void failedActionsChangeNothing() {
        QFETCH(int, action);
        QFETCH(bool, api);
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        const ApiException apiError(QStringLiteral("Hibás jelenlegi jelszó."), 400);
        const JsonTypeError otherError("shape");
        // The value of tag is not used, only its type: it selects the T in fail<T>, so one lambda
        // can serve scripts whose results differ, such as User for updateScript and QStringList
        // for enableScript.
        const auto failWith = [&](auto &script, auto tag) {
            using T = decltype(tag);
            if (api)
                script.push(fail<T>(apiError));
            else
                script.push(fail<T>(otherError));
        };
        // All six scripts get a failure in every row, although the row runs a single action. This
        // keeps the choice of action in one place, the switch below.
        failWith(f.profile->updateScript, User());
        failWith(f.profile->passwordScript, Done());
        failWith(f.profile->emailScript, Done());
        failWith(f.profile->setupScript, TwoFactorSetup());
        failWith(f.profile->enableScript, QStringList());
        failWith(f.profile->disableScript, Done());
        Log log;
        log.watch(f.authController());
        auto profile = builtProfile(f, &log);
        log.lines.clear();

        std::exception_ptr error;
        switch (Action(action)) {
        case Action::ChangeName: error = failureOf(profile->changeName(QStringLiteral("Új Név"))); break;
        case Action::ChangePassword: error = failureOf(profile->changePassword("a", "b")); break;
        case Action::ChangeEmail: error = failureOf(profile->changeEmail("a", "b@example.hu")); break;
        case Action::BeginSetup: error = failureOf(profile->beginTwoFactorSetup()); break;
        case Action::Enable: error = failureOf(profile->enableTwoFactor("123456")); break;
        case Action::Disable: error = failureOf(profile->disableTwoFactor("123456")); break;
        }
        // Must come before the next two checks, because both rethrow the error and a null one
        // cannot be rethrown.
        QVERIFY(error);
        QCOMPARE(isApiException(error), api);
        // Type and text together show that the caller gets the scripted error itself, neither
        // wrapped nor replaced by a general message.
        QCOMPARE(messageOf(error), api ? QStringLiteral("Hibás jelenlegi jelszó.") : QStringLiteral("shape"));
        QVERIFY(log.lines.isEmpty());
        // A failed action is not a failed load: the holder stays on its data and does not enter
        // the error state, so the page keeps its content.
        QCOMPARE(describe(profile->state()), QStringLiteral("data:Kiss Anna"));
        QCOMPARE(f.authController().state().user, std::optional<User>(kAnna));
        QVERIFY(f.auth->cached.isEmpty());
    }

    // Overlapping operations: each writes when it ends, the last one wins.
    void overlappingOperationsLastToEndWins_data() {
        QTest::addColumn<bool>("refreshEndsLast");
        QTest::addColumn<QStringList>("states");
        // Each operation writes a pair, "auth:" then "data:", at the moment it ends. The pairs
        // follow the order of ending and not that of starting: the refresh is started first in
        // both rows.
        QTest::newRow("refresh ends last") << true
                                           << QStringList{"loading[Kiss Anna]", "auth:Kiss Panna", "data:Kiss Panna",
                                                          "auth:Kiss Anna Mária", "data:Kiss Anna Mária"};
        QTest::newRow("name change ends last")
            << false
            << QStringList{"loading[Kiss Anna]", "auth:Kiss Anna Mária", "data:Kiss Anna Mária", "auth:Kiss Panna",
                           "data:Kiss Panna"};
    }
    void overlappingOperationsLastToEndWins() {
        QFETCH(bool, refreshEndsLast);
        QFETCH(QStringList, states);
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        auto refreshGate = std::make_shared<Gate>();
        auto nameGate = std::make_shared<Gate>();
        f.auth->meScript.push(ok(kFresh, refreshGate));
        f.profile->updateScript.push(ok(user(QStringLiteral("Kiss Panna"), QStringLiteral("1")), nameGate));
        Log log;
        // Built without the log, which is attached afterwards, so the expected lists begin with
        // "loading" and not with the data of the first load.
        auto profile = builtProfile(f);
        log.watch(*profile);
        log.watch(f.authController());

        // Both operations are started while both gates are closed, so they really overlap. The
        // refresh enters "loading[Kiss Anna]" right away; the name change adds no line until it
        // ends.
        auto refresh = start(profile->refresh());
        auto rename = start(profile->changeName(QStringLiteral("Kiss Panna")));
        (refreshEndsLast ? nameGate : refreshGate)->open = true;
        // The second gate is opened only after the first operation has finished. Opening both at
        // once would leave the order of their endings to the event loop.
        QVERIFY(waitUntil([&] { return (refreshEndsLast ? rename : refresh)->finished; }));
        (refreshEndsLast ? refreshGate : nameGate)->open = true;
        QVERIFY(waitUntil([&] { return refresh->finished && rename->finished; }));
        QCOMPARE(log.lines, states);
        // mid(5) cuts off "data:", five characters, so "data:Kiss Panna" leaves "Kiss Panna". Both
        // states must end on the same user, whichever operation was last.
        QCOMPARE(f.authController().fullName(), states.last().mid(5));
    }

    // --- SessionsController ---------------------------------------------------------

    void sessionsBuild_data() {
        QTest::addColumn<int>("answer"); // 0 list, 1 ApiException, 2 other error
        QTest::addColumn<QString>("state");
        QTest::newRow("list") << 0 << "data[a,b]";
        // Unlike the profile, the session list has nothing to fall back on: the failure shows as
        // an error even though kAnna is signed in.
        QTest::newRow("backend failure") << 1 << "error:Nem sikerült elérni a szervert.";
        QTest::newRow("odd answer") << 2 << "error:<other>";
    }
    void sessionsBuild() {
        QFETCH(int, answer);
        QFETCH(QString, state);
        Fixture f(kAnna);
        if (answer == 0) f.profile->sessionsScript.push(ok(sessionsWithIds({"a", "b"})));
        if (answer == 1) f.profile->sessionsScript.push(fail<QList<ActiveSession>>(offline()));
        if (answer == 2) f.profile->sessionsScript.push(fail<QList<ActiveSession>>(JsonTypeError("is_current")));
        SessionsController *sessions = f.holders().sessions();
        QVERIFY(sessions->loading() && !sessions->hasSessions() && !sessions->hasError());
        QVERIFY(waitUntil([&] { return !sessions->loading(); }));
        QCOMPARE(describe(sessions->state()), state);
        // In an error state the count is 0, so the page can read it without first asking whether
        // there is a list.
        QCOMPARE(sessions->count(), answer == 0 ? 2 : 0);
    }

    void sessionsRefresh_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("online") << true << QStringList{"loading[a,b]", "data[b]"};
        QTest::newRow("offline") << false
                                 << QStringList{"loading[a,b]", "error:Nem sikerült elérni a szervert.[prev [a,b]]"};
    }
    void sessionsRefresh() {
        QFETCH(bool, online);
        QFETCH(QStringList, states);
        Fixture f(kAnna);
        f.profile->sessionsScript.push(ok(sessionsWithIds({"a", "b"})));
        f.profile->sessionsScript.push(online ? ok(sessionsWithIds({"b"})) : fail<QList<ActiveSession>>(offline()));
        SessionsController *sessions = f.holders().sessions();
        QVERIFY(waitUntil([&] { return !sessions->loading(); }));
        Log log;
        log.watch(*sessions);
        await(sessions->refresh());
        QCOMPARE(log.lines, states);
    }

    // A sign-out that succeeds is followed by one reload, and the call returns
    // only after it; one that fails reloads nothing; a failed reload still lets
    // the call succeed.
    void revoking_data() {
        QTest::addColumn<bool>("others");
        QTest::addColumn<bool>("revokeOk");
        QTest::addColumn<bool>("reloadOk");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("states");
        // Two ways to revoke with three outcomes each give six rows. The slash in "b/1" has to
        // reach the repository unchanged, and any escaping done by the holder would show in the
        // recorded call.
        for (const bool others : {false, true}) {
            const QString call =
                others ? QStringLiteral("revokeOtherSessions()") : QStringLiteral("revokeSession(b/1)");
            const char *name = others ? "revokeOthers" : "revoke";
            QTest::addRow("%s", name) << others << true << true << QStringList{call, "sessions()"}
                                      << QStringList{"loading[a,b/1]", "data[a]"};
            // The reload value has no effect in this row: after a refusal "sessions()" is not
            // called, so the log stays empty.
            QTest::addRow("%s refused", name) << others << false << true << QStringList{call} << QStringList{};
            QTest::addRow("%s, reload fails", name)
                << others << true << false << QStringList{call, "sessions()"}
                << QStringList{"loading[a,b/1]", "error:Nem sikerült elérni a szervert.[prev [a,b/1]]"};
        }
    }
    void revoking() {
        QFETCH(bool, others);
        QFETCH(bool, revokeOk);
        QFETCH(bool, reloadOk);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, states);
        Fixture f(kAnna);
        f.profile->sessionsScript.push(ok(sessionsWithIds({"a", "b/1"})));
        // Keeps the reload waiting, which is the only way to see that the revoking call has not
        // returned yet.
        auto reloadGate = std::make_shared<Gate>();
        f.profile->sessionsScript.push(reloadOk ? ok(sessionsWithIds({"a"}), reloadGate)
                                                : fail<QList<ActiveSession>>(offline(), reloadGate));
        const ApiException refused(QStringLiteral("A munkamenet nem található."), 404);
        auto &script = others ? f.profile->revokeOthersScript : f.profile->revokeScript;
        script.push(revokeOk ? ok(Done{}) : fail<Done>(refused));
        SessionsController *sessions = f.holders().sessions();
        QVERIFY(waitUntil([&] { return !sessions->loading(); }));
        // Removes the "sessions()" of the first load, so that the size compared below counts only
        // the calls made by the action.
        f.profile->calls.clear();
        Log log;
        log.watch(*sessions);

        auto running = start(others ? sessions->revokeOthers() : sessions->revoke(QStringLiteral("b/1")));
        // After an accepted sign-out the wait ends at two calls: the reload has been asked for and
        // is held by the gate. A refused one has only one call to reach, and its end is awaited
        // further down.
        QVERIFY(waitUntil([&] { return running->finished || f.profile->calls.size() == calls.size(); }));
        if (revokeOk) {
            QVERIFY(!running->finished); // still waiting for the reload
            reloadGate->open = true;
        }
        QVERIFY(waitUntil([&] { return running->finished; }));
        QCOMPARE(f.profile->calls, calls);
        QCOMPARE(log.lines, states);
        // Only a refusal reaches the caller. In the rows where the reload fails the error appears
        // in the log, while the call itself ends without one.
        QCOMPARE(bool(running->error), !revokeOk);
        if (!revokeOk) {
            QCOMPARE(messageOf(running->error), QStringLiteral("A munkamenet nem található."));
            QCOMPARE(describe(sessions->state()), QStringLiteral("data[a,b/1]"));
        }
        reloadGate->open = true;
    }

    // --- one account's holders --------------------------------------------------------

    // Sign in as A, load profile and sessions, sign out, sign in as B: A's
    // account object and its holders are gone at sign-out, B gets a
    // new one, nothing of A is ever observable in B's holders, and an action
    // of A's that ends after B signed in does not reach B's authentication state.
    void holdersAreDiscardedAtSignOut() {
        Fixture f(kAnna);
        f.auth->accounts = {kBela};
        f.auth->meScript.push(ok(kAnna));
        f.profile->sessionsScript.push(ok(sessionsWithIds({"anna-1", "anna-2"})));
        auto lateName = std::make_shared<Gate>();
        f.profile->updateScript.push(ok(user(QStringLiteral("Kiss Panna"), QStringLiteral("1")), lateName));
        AuthController &auth = f.authController();
        CurrentAccount &current = f.container->read(currentAccountProvider);

        // A QPointer becomes null when its object is deleted, so the test can check that Anna's
        // objects are gone without touching freed memory.
        QPointer<SignedInAccount> anna = current.account();
        QVERIFY(anna);
        QPointer<ProfileController> annaProfile = builtProfile(f);
        QPointer<SessionsController> annaSessions = anna->sessions();
        QPointer<AvatarController> annaAvatar = anna->avatar();
        QVERIFY(waitUntil([&] { return annaSessions->hasSessions(); }));
        QCOMPARE(annaProfile->fullName(), kAnna.fullName());
        // Started before the sign-out and held by its gate, so this action outlives both the
        // account and the holder it was called on.
        auto rename = start(annaProfile->changeName(QStringLiteral("Kiss Panna")));

        QSignalSpy accountChanges(&current, &CurrentAccount::accountChanged);
        await(auth.logout());
        QCOMPARE(accountChanges.size(), 1);
        QCOMPARE(current.account(), nullptr);
        // account() is already null when logout() returns, but the objects may be deleted a little
        // later, so this check keeps the event loop running until they are gone.
        QTRY_VERIFY(!anna && !annaProfile && !annaSessions && !annaAvatar);

        await(auth.login(kBela.email(), QStringLiteral("x")));
        QCOMPARE(auth.fullName(), kBela.fullName());
        QCOMPARE(accountChanges.size(), 2);
        QPointer<SignedInAccount> bela = current.account();
        QVERIFY(bela);
        // One gate for both of Béla's first loads. They are still running when Anna's rename ends,
        // which is when a mix-up between the accounts would show.
        auto belaGate = std::make_shared<Gate>();
        f.auth->meScript.push(ok(kBela, belaGate));
        f.profile->sessionsScript.push(ok(sessionsWithIds({"bela-1"}), belaGate));
        ProfileController *belaProfile = bela->profile();
        SessionsController *belaSessions = bela->sessions();
        Log log;
        log.watch(*belaProfile);
        log.watch(*belaSessions);
        log.watch(auth);
        // A first load, not Anna's data.
        QVERIFY(belaProfile->loading() && !belaProfile->hasUser());
        QVERIFY(belaSessions->loading() && !belaSessions->hasSessions());
        // The AuthController already knows Béla's name, but the holder does not borrow it during
        // the first load.
        QCOMPARE(belaProfile->fullName(), QString());

        // Anna's rename ends now: its holder is gone, Béla's state does not take it.
        lateName->open = true;
        QVERIFY(waitUntil([&] { return rename->finished; }));
        // The rename ends without an error although its holder no longer exists, so whoever
        // started it has nothing to handle.
        QVERIFY(!rename->error);
        QCOMPARE(auth.fullName(), kBela.fullName());
        // Compared by id, because the late record is named "Kiss Panna" and a check against Anna's
        // old name would miss it.
        for (const User &cached : f.auth->cached) QVERIFY(cached.id() != kAnna.id());

        belaGate->open = true;
        QVERIFY(waitUntil([&] { return !belaProfile->loading() && !belaSessions->loading(); }));
        // The log has watched all three since before the rename ended. Without an "auth:" line
        // here, the late answer cannot have touched the authentication state even for a moment.
        QCOMPARE(log.lines, (QStringList{"data:Nagy Béla", "data[bela-1]"}));
        // The lower-case form is needed as well: it catches the session ids "anna-1" and "anna-2",
        // and also "Kiss Panna", which contains "anna" but not "Anna".
        for (const QString &line : log.lines)
            QVERIFY2(!line.contains("Anna") && !line.contains("anna"), qPrintable(line));
        QCOMPARE(current.account(), bela.data());
    }

    // Nobody signed in: no account. The first sign-in makes one and starts afresh.
    void noAccountBeforeSignIn() {
        Fixture f(std::nullopt);
        f.auth->accounts = {kBela};
        CurrentAccount &current = f.container->read(currentAccountProvider);
        QCOMPARE(current.account(), nullptr);
        // Created before the sign-in, so that the one change counted below is the step from no
        // account to Béla's.
        QSignalSpy accountChanges(&current, &CurrentAccount::accountChanged);
        await(f.authController().login(kBela.email(), QStringLiteral("x")));
        QCOMPARE(accountChanges.size(), 1);
        QVERIFY(current.account());
        // Pushed after the sign-in but before the holder is first asked for, since that request
        // starts the load that needs the answer.
        f.auth->meScript.push(ok(kBela));
        auto *bela = builtProfile(f);
        // The holder is a child of the account object. Qt deletes children with their parent,
        // which is how discarding the account also discards the holder.
        QCOMPARE(bela->parent(), current.account());
        QCOMPARE(describe(bela->state()), QStringLiteral("data:Nagy Béla"));
    }

    // Updates of the signed-in user keep the account: a new name, and a fresh
    // record whose id replaces the one a sign-in built from the address.
    void userUpdatesKeepTheAccount() {
        const User fromAddress(kAnna.email(), QString(), kAnna.email());
        Fixture f(fromAddress);
        // The first load fails, so the holder starts from the user built from the address. The id
        // then changes to "1" in the refresh, while the account is already in use.
        f.auth->meScript.push(fail<User>(offline()));
        f.auth->meScript.push(ok(kAnna));
        f.profile->updateScript.push(ok(user(QStringLiteral("Kiss Panna"), QStringLiteral("1"))));
        CurrentAccount &current = f.container->read(currentAccountProvider);
        QPointer<SignedInAccount> account = current.account();
        // Created once the account exists, so the expected count of 0 covers just the refresh and
        // the name change.
        QSignalSpy accountChanges(&current, &CurrentAccount::accountChanged);
        auto *profile = builtProfile(f);
        await(profile->refresh());
        QCOMPARE(f.authController().state().user->id(), QStringLiteral("1"));
        await(profile->changeName(QStringLiteral("Kiss Panna")));
        QCOMPARE(f.authController().fullName(), QStringLiteral("Kiss Panna"));
        // Gives the event loop a turn. If an update had scheduled the account for deletion, it
        // would happen here, before the QPointer is checked.
        QTest::qWait(0);
        QVERIFY(account);
        QCOMPARE(current.account(), account.data());
        // Asking again returns the same holder. A second one would begin with a new first load and
        // lose what the page is showing.
        QCOMPARE(account->profile(), profile);
        QCOMPARE(accountChanges.size(), 0);
    }

    // At sign-out the account is let go first and deleted right after, also
    // with an action still running on its holder; the action ends quietly.
    void endedAccountDiesWithAnActionInFlight() {
        Fixture f(kAnna);
        f.auth->meScript.push(ok(kAnna));
        auto gate = std::make_shared<Gate>();
        f.profile->updateScript.push(ok(user(QStringLiteral("Kiss Panna"), QStringLiteral("1")), gate));
        CurrentAccount &current = f.container->read(currentAccountProvider);
        QPointer<SignedInAccount> account = current.account();
        QPointer<ProfileController> watched = builtProfile(f);
        std::shared_ptr<Running<void>> rename = start(watched->changeName(QStringLiteral("Kiss Panna")));
        // Whoever reacts to the change still finds the old account alive.
        bool aliveWhenTold = false;
        // The order matters to listeners: account() is already null when they are told, but the
        // old account and its holder still exist, so a page can let go of them before they are
        // deleted.
        connect(&current, &CurrentAccount::accountChanged, this,
                [&] { aliveWhenTold = !current.account() && account && watched; });
        await(f.authController().logout());
        QVERIFY(aliveWhenTold);
        QTRY_VERIFY(account.isNull() && watched.isNull());
        // The backend's answer arrives only now, when both the holder and the account are gone.
        gate->open = true;
        QVERIFY(waitUntil([&] { return rename->finished; }));
        QVERIFY(!rename->error);
        QVERIFY(f.auth->cached.isEmpty());
        // The late record must not bring a user back: after the sign-out the AuthController stays
        // empty, and nothing has been stored for the next start.
        QVERIFY(!f.authController().hasUser());
    }
};

// Provides a QCoreApplication, whose event loop the waits and deferred deletions need, without
// requiring a display.
QTEST_GUILESS_MAIN(ProfileControllersTest)
#include "tst_profile_controllers.moc"
