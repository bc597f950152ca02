/*
 * Runs SessionsSectionModel against a scripted HTTP server and checks what the sessions card shows
 * and what its actions ask of the backend. A test signs in, scripts the answer for /auth/sessions,
 * and only then builds the model over the app's container, because building it is enough to start
 * a load. It then waits on the content or on a signal and compares rows, texts and request counts.
 * Scripting the same path again sets the answer for the next load, which is how the backend's list
 * changes in mid-test. The loaded list belongs to a holder in the container, so it outlives a
 * single card.
 */
#include "app/app_fixture.h"
#include "wired.h"
#include "signed_in_account_of.h"

#include "features/profile/application/sessions_controller.h"
#include "features/profile/presentation/widgets/sessions_section_model.h"

#include <QSignalSpy>
#include <QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// The first id becomes the current session and the rest are others: {"a", "b", "c"} gives a as
// current with two others, and {"a"} alone leaves no others. revokeOthers() relies on this for its
// hasOthers() checks.
QByteArray listOf(std::initializer_list<const char *> ids) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    bool first = true;
    for (const char *id : ids) {
        // Each inner pair starts with a string, so nlohmann turns the braces into one object
        // instead of an array of arrays.
        list.push_back({{"id", id},
                        {"device", std::string("Gép ") + id},
                        {"platform", "linux"},
                        {"ip_address", "10.0.0.1"},
                        {"last_seen", nullptr},
                        {"current", first}});
        // Cleared after the first round, so one entry at most is marked as current.
        first = false;
    }
    return QByteArray::fromStdString(list.dump());
}

} // namespace

// The sessions card's content for each state of the holder, and its actions.
class TestSessionsSectionModel : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    // Logins must be accepted by the server and the app settled before the login is sent. The
    // final check makes sure that an account exists, since the sessions belong to it.
    void signIn() {
        app = std::make_unique<AppFixture>();
        app->acceptLogins();
        QVERIFY(app->settle());
        await(app->auth().login(QStringLiteral("anna@example.com"), QStringLiteral("jelszo123")));
        QCOMPARE(app->auth().status(), AuthStatus::Authenticated);
    }
    // A delay holds the answer back, so that a test can look at the state while the request is
    // still running. Call it before the load it is meant for.
    void answerSessions(int status, const QByteArray &body, int delayMs = 0) {
        TestHttpServer::Answer a = TestHttpServer::Answer::json(status, body);
        a.delayMs = delayMs;
        app->server.on("GET", "/auth/sessions", a);
    }
    // Joins the ids in row order, so "ab" checks content and order at once. This stays unambiguous
    // because the tests use ids of one letter.
    static QString ids(const SessionsSectionModel &m) {
        QString out;
        for (const ActiveSession &s : m.sessions()->sessions()) out += s.id();
        return out;
    }

private slots:
    // Qt Test runs this after each test function and data row, when the models declared inside the
    // test are already destroyed, so the container goes last.
    void cleanup() { app.reset(); }

    // The last-seen labels follow the clock while the list is shown, not while
    // it is hidden (caught up when shown again), and are recomputed by every
    // reload, also one that brings the same list.
    void labelsFollowTheClockWhileShown() {
        signIn();
        // Written out by hand because listOf() sends a null last_seen, and a label that follows
        // the clock needs a real time.
        answerSessions(200, R"([{"id":"a","device":"Gép","platform":"linux","ip_address":"10.0.0.1",)"
                            R"("last_seen":"2026-12-31T10:00:00","current":true}])");
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        QVERIFY(waitUntil([&] { return model.content() == SessionsSectionModel::List; }));
        SessionListModel &rows = *model.sessions();
        // Reads the label as a view would, through data(). The text is the one from the last
        // relabelling: further down it still says 5 minutes while the clock stands at 9.
        const auto label = [&] { return rows.data(rows.index(0), SessionListModel::LastSeenRole).toString(); };
        // The dereference relies on last_seen being set in the answer above.
        const SessionListModel::TimePoint seen = *rows.sessions().at(0).lastSeen();
        SessionListModel::TimePoint now = seen + std::chrono::seconds(30);
        // The clock reads now by reference, so assigning to now moves the model's time without
        // waiting.
        rows.setClock([&] { return now; });
        rows.relabel();
        QCOMPARE(label(), QStringLiteral("épp most"));
        QSignalSpy relabelled(&rows, &SessionListModel::dataChanged);

        // Ticks of 20 ms let the short waits below cover several of them.
        model.setLabelInterval(std::chrono::milliseconds(20));
        model.setShown(true);
        // Moved only after setShown(true), so the new text has to come from a tick and not from
        // the catching up that showing does.
        now = seen + std::chrono::minutes(5);
        QVERIFY(waitUntil([&] { return label() == QStringLiteral("5 perce"); }));
        // ticks that change no text tell the view nothing
        const int told = relabelled.count();
        // About five ticks pass with the clock standing still at 5 minutes, so dataChanged must
        // not be sent again.
        QTest::qWait(100);
        QCOMPARE(relabelled.count(), told);

        model.setShown(false);
        now = seen + std::chrono::minutes(9);
        // Long enough for several ticks, had they gone on while hidden.
        QTest::qWait(100);
        QCOMPARE(label(), QStringLiteral("5 perce"));
        model.setShown(true);
        QCOMPARE(label(), QStringLiteral("9 perce")); // at once, not a minute later

        // hidden again: a reload of the very same list still reads the clock
        model.setShown(false);
        now = seen + std::chrono::minutes(59);
        // The refresh goes through the account's controller, not the model. With the ticks off and
        // the card hidden, only the reload can turn 9 minutes into 59.
        await(testing_support::accountOf(*app->container).sessions()->refresh());
        QCOMPARE(label(), QStringLiteral("59 perce"));
    }

    // The card shown again over a list loaded before reloads it in the
    // background: a sign-in made elsewhere shows without "Frissítés"; the list
    // stays meanwhile, and a failure leaves it as it was.
    void shownAgainReloadsInTheBackground_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("after");
        QTest::newRow("a new sign-in elsewhere") << 200 << "abc";
        QTest::newRow("backend fails") << 500 << "ab";
    }
    void shownAgainReloadsInTheBackground() {
        QFETCH(int, status);
        QFETCH(QString, after);
        signIn();
        answerSessions(200, listOf({"a", "b"}));
        {
            // The inner scope destroys the first card. Its list stays with the holder, so the
            // second card starts with rows instead of Loading.
            testing_support::Wired<SessionsSectionModel> first(app->container.get());
            QVERIFY(waitUntil([&] { return first.content() == SessionsSectionModel::List; }));
        }
        const int before = app->requestCount("/auth/sessions");
        // The 150 ms delay keeps the reload running during the two checks right after the new card
        // is built.
        answerSessions(status, status == 200 ? listOf({"a", "b", "c"}) : QByteArray(R"({"detail":"Hiba."})"), 150);
        testing_support::Wired<SessionsSectionModel> again(app->container.get());
        QCOMPARE(again.content(), SessionsSectionModel::List);
        QCOMPARE(ids(again), QStringLiteral("ab"));
        // Exactly one more request: showing the card again must not load twice.
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/sessions") == before + 1; }));
        QVERIFY(waitUntil([&] { return ids(again) == after; }, std::chrono::milliseconds(2000)));
        // In the failing row "ab" is there from the start, so the wait above ends at once. This
        // pause lets the delayed 500 arrive before the list is checked again.
        QTest::qWait(200);
        QCOMPARE(ids(again), after);
        QCOMPARE(again.content(), SessionsSectionModel::List);
    }

    void contentPerState_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("list") << 200 << listOf({"a", "b"}) << int(SessionsSectionModel::List) << "";
        QTest::newRow("empty list") << 200 << QByteArray("[]") << int(SessionsSectionModel::Empty) << "";
        QTest::newRow("backend error") << 500 << QByteArray(R"({"detail":"Szerverhiba."})")
                                       << int(SessionsSectionModel::Error) << "Szerverhiba.";
        // A 200 with an object where a list is expected counts as an error. It brings no detail to
        // show, so the fixed text appears.
        QTest::newRow("answer of the wrong shape")
            << 200 << QByteArray(R"({"sessions":"nem lista"})") << int(SessionsSectionModel::Error)
            << "Nem sikerült betölteni a munkameneteket.";
    }
    void contentPerState() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, content);
        QFETCH(QString, errorText);
        signIn();
        // Without the delay the Loading state could be over before it is checked.
        answerSessions(status, body, 100);
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        QCOMPARE(model.content(), SessionsSectionModel::Loading); // the first load, nothing yet
        QVERIFY(waitUntil([&] { return model.content() != SessionsSectionModel::Loading; }));
        QCOMPARE(int(model.content()), content);
        QCOMPARE(model.errorText(), errorText);
    }

    // A refresh keeps the previous content on screen until it ends.
    void refreshKeepsWhatIsShown_data() {
        QTest::addColumn<bool>("fromError");
        QTest::newRow("after a list") << false;
        QTest::newRow("after an error") << true;
    }
    void refreshKeepsWhatIsShown() {
        QFETCH(bool, fromError);
        signIn();
        if (fromError)
            answerSessions(500, R"({"detail":"Szerverhiba."})");
        else
            answerSessions(200, listOf({"a", "b"}));
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        const auto shown = fromError ? SessionsSectionModel::Error : SessionsSectionModel::List;
        QVERIFY(waitUntil([&] { return model.content() == shown; }));
        // Answered after 300 ms and looked at after 100, so the check falls inside the running
        // refresh.
        answerSessions(200, listOf({"a", "c"}), 300);
        model.refresh();
        QTest::qWait(100);
        QCOMPARE(model.content(), shown);
        if (!fromError) QCOMPARE(ids(model), "ab");
        // Waits for the rows and not for the content, which is List before and after the refresh
        // in the first data row.
        QVERIFY(waitUntil([&] { return ids(model) == "ac"; }));
        QCOMPARE(model.content(), SessionsSectionModel::List);
    }

    // A sign-out: the snack bar, and the row goes only with the backend's new list.
    void revokeOne_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("after");
        QTest::newRow("signed out") << 200 << "Munkamenet kijelentkeztetve."
                                    << "a";
        QTest::newRow("refused") << 404 << "Nem található."
                                 << "ab";
    }
    void revokeOne() {
        QFETCH(int, status);
        QFETCH(QString, snack);
        QFETCH(QString, after);
        signIn();
        answerSessions(200, listOf({"a", "b"}));
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        QVERIFY(waitUntil([&] { return model.content() == SessionsSectionModel::List; }));
        // Both rows send this detail. Only the refusal shows it; the success has its own text.
        TestHttpServer::Answer answer = TestHttpServer::Answer::json(status, R"({"detail":"Nem található."})");
        answer.delayMs = 100;
        app->server.on("DELETE", "/auth/sessions/b", answer);
        // The backend's list lacks b from here on, so any reload would remove the row. In the
        // refused row, "ab" at the end therefore also shows that none was made.
        answerSessions(200, listOf({"a"}));
        QSignalSpy snacks(&model, &SessionsSectionModel::snack);
        const int loads = app->requestCount("/auth/sessions");
        model.revoke(QStringLiteral("b"));
        QTest::qWait(50);
        QCOMPARE(ids(model), "ab"); // nothing removed before the answer
        // wait() needs an emission that is still to come. The answer takes 100 ms and only 50 have
        // passed.
        QVERIFY(snacks.wait(5000));
        QCOMPARE(snacks.first().first().toString(), snack);
        // Compared as soon as the message is out, so the reload must have finished before the
        // message is sent.
        QCOMPARE(ids(model), after);
        QCOMPARE(app->requestCount("/auth/sessions"), loads + (status == 200 ? 1 : 0));
    }

    void revokeOthers() {
        signIn();
        answerSessions(200, listOf({"a", "b", "c"}));
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        QVERIFY(waitUntil([&] { return model.content() == SessionsSectionModel::List; }));
        QVERIFY(model.sessions()->hasOthers());
        app->server.on("POST", "/auth/sessions/revoke-others", TestHttpServer::Answer::json(200, R"({"revoked":2})"));
        // Set before the action, because the reload that follows it must find the shorter list.
        answerSessions(200, listOf({"a"}));
        QSignalSpy snacks(&model, &SessionsSectionModel::snack);
        model.revokeOthers();
        QVERIFY(snacks.wait(5000));
        QCOMPARE(snacks.first().first().toString(), "A többi munkamenet kijelentkeztetve.");
        QCOMPARE(ids(model), "a");
        QVERIFY(!model.sessions()->hasOthers());
    }

    // The card gone before the answer: no message, no crash.
    void outcomeAfterTheCardIsGone() {
        signIn();
        answerSessions(200, listOf({"a", "b"}));
        auto model = std::make_unique<testing_support::Wired<SessionsSectionModel>>(app->container.get());
        QVERIFY(waitUntil([&] { return model->content() == SessionsSectionModel::List; }));
        TestHttpServer::Answer slow = TestHttpServer::Answer::json(200, "{}");
        slow.delayMs = 100;
        app->server.on("DELETE", "/auth/sessions/b", slow);
        model->revoke(QStringLiteral("b"));
        // Destroyed straight after revoke() with no turn of the event loop between, so the answer
        // cannot have been handled yet.
        model.reset();
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/sessions/b") == 1; }));
        // Covers the 100 ms delay and leaves time for the reload. The count of 2 below is the
        // first load plus that reload; the DELETE is counted under its own path.
        QTest::qWait(300);
        // the holder reloaded after the sign-out even though the card was gone
        QVERIFY(waitUntil([&] { return app->requestCount("/auth/sessions") == 2; }));
    }

    void signOutEmptiesTheRows() {
        signIn();
        answerSessions(200, listOf({"a", "b"}));
        testing_support::Wired<SessionsSectionModel> model(app->container.get());
        QVERIFY(waitUntil([&] { return model.content() == SessionsSectionModel::List; }));
        // Created after the list has loaded, so the only reset it counts is the one from signing
        // out.
        QSignalSpy reset(model.sessions(), &QAbstractItemModel::modelReset);
        await(app->auth().logout());
        QCOMPARE(model.sessions()->count(), 0);
        QCOMPARE(reset.count(), 1);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestSessionsSectionModel)
#include "tst_sessions_section_model.moc"
