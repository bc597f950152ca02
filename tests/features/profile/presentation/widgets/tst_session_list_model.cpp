/*
 * Drives the session list model with lists built by hand and checks both what it holds and what it
 * tells its views. Helpers build sessions whose times hang on the fixed kNow; init() gives each
 * test function and data row a fresh model with that clock, plus a tester that checks the signals
 * against the rows. The update tests mostly load a first list with reset(), attach a Recorder only
 * then, so that the reset is not recorded, and call update(). The recorded signals are compared
 * with the expected ones, and the rows with the new list.
 */
#include "features/profile/presentation/widgets/session_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>

using namespace std::chrono;
using Instant = ActiveSession::TimePoint;

namespace {

// The model's clock and every session() time rest on this one instant, so ages and labels are
// exact and two lists built alike compare equal.
const Instant kNow = Instant(sys_days(year(2024) / 6 / 15).time_since_epoch()) + hours(12);

// The id also makes the device name, "b" giving "Gép b"; an empty device counts as not given. The
// age is taken back from kNow, so a smaller ago means a later last-seen time.
ActiveSession session(const QString &id, bool current = false, minutes ago = minutes(5),
                      const QString &device = QString()) {
    return ActiveSession(id, device.isEmpty() ? QStringLiteral("Gép ") + id : device, QStringLiteral("linux"),
                         QStringLiteral("10.0.0.1"), kNow - ago, current);
}

// One letter is one session, in row order, and c is the current one: "cab" gives the current
// session and two others.
QList<ActiveSession> sessionsOf(const QString &ids) {
    QList<ActiveSession> list;
    for (const QChar id : ids) list.append(session(QString(id), id == u'c'));
    return list;
}

// Reads the rows through data(), as a view does. Ids are joined without a separator, so the result
// is clear only for one-letter ids.
QString idsOf(const SessionListModel &model) {
    QString ids;
    for (int r = 0; r < model.rowCount(); ++r) ids += model.data(model.index(r), SessionListModel::IdRole).toString();
    return ids;
}

// Every structural signal the model emits, in order: "-1..2" removed, "+0..0"
// inserted, "reset", "move"; data changes apart.
class Recorder : public QObject {
public:
    // Row numbers are kept as the signal gives them: both ends are included, and they hold for the
    // rows at that moment. The recorder is the context of each connection, so the connections end
    // when it is destroyed.
    explicit Recorder(QAbstractItemModel &model) {
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int a, int b) { events << QStringLiteral("-%1..%2").arg(a).arg(b); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int a, int b) { events << QStringLiteral("+%1..%2").arg(a).arg(b); });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { events << QStringLiteral("reset"); });
        connect(&model, &QAbstractItemModel::rowsMoved, this, [this] { events << QStringLiteral("move"); });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &a, const QModelIndex &b, const QList<int> &roles) {
                    changes << QStringLiteral("%1..%2").arg(a.row()).arg(b.row());
                    changedRoles << roles;
                });
    }
    QStringList events;
    QStringList changes;
    // Runs in step with changes: entry i holds the roles sent for range i.
    QList<QList<int>> changedRoles;
};

} // namespace

class TestSessionListModel : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

private slots:
    // QtTest calls this before each test function and again for each data row, so no rows, clock
    // or signals carry over. The tester listens from the start and reports a signal that does not
    // fit the rows as a test failure.
    void init() {
        model = std::make_unique<SessionListModel>();
        model->setClock([] { return kNow; });
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // The tester is attached to the model and leaves first.
    void cleanup() {
        tester.reset();
        model.reset();
    }

    // A new list is applied as the fewest removals and insertions by id; a
    // moved row leaves and comes back; the view is never reset.
    void updateIsNarrow_data() {
        // Expected events carry the row numbers valid when each one is sent: removals come first,
        // from the bottom up, then insertions.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("same list") << "cabde"
                                   << "cabde" << QStringList{};
        QTest::newRow("one signed out in the middle") << "cabde"
                                                      << "cade" << QStringList{"-2..2"};
        QTest::newRow("the last signed out") << "cabde"
                                             << "cabd" << QStringList{"-4..4"};
        QTest::newRow("all others signed out") << "cabde"
                                               << "c" << QStringList{"-1..4"};
        // e at row 4 goes before a at row 1; the other way round e would already be at row 3.
        QTest::newRow("two apart signed out") << "cabde"
                                              << "cbd" << QStringList{"-4..4", "-1..1"};
        QTest::newRow("a new one at the top") << "cab"
                                              << "xcab" << QStringList{"+0..0"};
        QTest::newRow("new ones at the end") << "cab"
                                             << "cabxy" << QStringList{"+3..4"};
        QTest::newRow("one gone, one new") << "cabd"
                                           << "cbdx" << QStringList{"-1..1", "+3..3"};
        // Keeping cabd and taking out e costs one removal and one insertion; the move is not sent
        // as rowsMoved.
        QTest::newRow("last moved to the top") << "cabde"
                                               << "ecabd" << QStringList{"-4..4", "+0..0"};
        QTest::newRow("from empty") << ""
                                    << "ca" << QStringList{"+0..1"};
        QTest::newRow("to empty") << "cab"
                                  << "" << QStringList{"-0..2"};
    }
    void updateIsNarrow() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, events);
        model->reset(sessionsOf(before));
        Recorder recorder(*model);
        model->update(sessionsOf(after));
        QCOMPARE(recorder.events, events);
        QCOMPARE(idsOf(*model), after);
        QCOMPARE(model->sessions(), sessionsOf(after));
        for (const QChar id : after) QCOMPARE(model->rowOf(QString(id)), int(after.indexOf(id)));
    }

    // A changed field changes only its row, in the roles it feeds; the labels
    // of every row are read again against the new list's time.
    void changedFieldsTellTheirRoles_data() {
        QTest::addColumn<ActiveSession>("changed");
        QTest::addColumn<QList<int>>("roles");
        const ActiveSession base = session(QStringLiteral("b"));
        QTest::newRow("device") << ActiveSession("b", "Új név", base.platform(), base.ipAddress(), base.lastSeen(),
                                                 false)
                                << QList<int>{SessionListModel::DeviceNameRole};
        QTest::newRow("platform") << ActiveSession("b", base.deviceName(), "ios", base.ipAddress(), base.lastSeen(),
                                                   false)
                                  << QList<int>{SessionListModel::PlatformRole, SessionListModel::IconRole};
        QTest::newRow("address") << ActiveSession("b", base.deviceName(), base.platform(), "10.9.9.9", base.lastSeen(),
                                                  false)
                                 << QList<int>{SessionListModel::IpAddressRole};
        QTest::newRow("last seen") << session(QStringLiteral("b"), false, minutes(1))
                                   << QList<int>{SessionListModel::LastSeenRole};
        QTest::newRow("current") << session(QStringLiteral("b"), true) << QList<int>{SessionListModel::IsCurrentRole};
    }
    void changedFieldsTellTheirRoles() {
        QFETCH(ActiveSession, changed);
        QFETCH(QList<int>, roles);
        model->reset({session("a", true), session("b"), session("c")});
        Recorder recorder(*model);
        model->update({session("a", true), changed, session("c")});
        QCOMPARE(recorder.events, QStringList{});
        // Two signals in this order: row 1 with the roles of the changed field, then all three
        // rows with LastSeenRole alone, as labels can age without a change in the data.
        QCOMPARE(recorder.changes, (QStringList{"1..1", "0..2"}));
        QCOMPARE(recorder.changedRoles.first(), roles);
        QCOMPARE(recorder.changedRoles.last(), QList<int>{SessionListModel::LastSeenRole});
        QCOMPARE(model->sessions().at(1), changed);
    }

    // Changes of neighbouring rows come as one range with all their roles.
    void neighbouringChangesAreOneRange_data() {
        QTest::addColumn<QList<ActiveSession>>("after");
        QTest::addColumn<QStringList>("changes");
        // b changes its device name and c its address; the one range 1..2 carries both roles, so
        // each of the two rows is told of a role it did not change.
        QTest::newRow("two neighbours") << QList<ActiveSession>{session("a"), session("b", false, minutes(5), "X"),
                                                                ActiveSession("c", "Gép c", "linux", "10.9.9.9",
                                                                              kNow - minutes(5), false),
                                                                session("d")}
                                        << QStringList{"1..2", "0..3"};
        QTest::newRow("two apart") << QList<ActiveSession>{session("a"), session("b", false, minutes(5), "X"),
                                                           session("c"), session("d", false, minutes(5), "Y")}
                                   << QStringList{"1..1", "3..3", "0..3"};
        // n enters at row 2 and pushes c to row 3. An inserted row is not reported as changed, so
        // b and c, neighbours before, come as two ranges, and the closing label range covers five
        // rows.
        QTest::newRow("around an insertion")
            << QList<ActiveSession>{session("a"), session("b", false, minutes(5), "X"), session("n"),
                                    session("c", false, minutes(5), "Y"), session("d")}
            << QStringList{"1..1", "3..3", "0..4"};
    }
    void neighbouringChangesAreOneRange() {
        QFETCH(QList<ActiveSession>, after);
        QFETCH(QStringList, changes);
        model->reset({session("a"), session("b"), session("c"), session("d")});
        Recorder recorder(*model);
        model->update(after);
        QCOMPARE(recorder.changes, changes);
        if (changes.first() == "1..2")
            QCOMPARE(recorder.changedRoles.first(),
                     (QList<int>{SessionListModel::DeviceNameRole, SessionListModel::IpAddressRole}));
        QCOMPARE(model->sessions(), after);
    }

    // Every run of removed or inserted rows moves the rows behind it: a list
    // that differs in more places than the model applies one by one resets.
    void scatteredChangesReset_data() {
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("reset");
        // Taken from the model's own constant, so the limit can be changed without touching the
        // test, as long as it stays below 1000 runs.
        QTest::newRow("as many runs as applied") << SessionListModel::kMaxRuns << false;
        QTest::newRow("one run more") << SessionListModel::kMaxRuns + 1 << true;
        QTest::newRow("every other row gone") << 1000 << true;
    }
    void scatteredChangesReset() {
        QFETCH(int, runs);
        QFETCH(bool, reset);
        QList<ActiveSession> before;
        for (int i = 0; i < 2000; ++i) before.append(session(QString::number(i), i == 0));
        // Every other row from the second on gone: one run each.
        QList<ActiveSession> after = before;
        // Goes from the back so that earlier indexes keep their meaning: for two runs row 3 goes,
        // then row 1, which leaves 0, 2, 4, 5 and so on. Row 2k + 1 must exist, so 2000 rows allow
        // at most 1000 runs.
        for (int k = runs - 1; k >= 0; --k) after.removeAt(2 * k + 1);
        model->reset(before);
        Recorder recorder(*model);
        model->update(after);
        if (reset)
            QCOMPARE(recorder.events, QStringList{"reset"});
        else
            QVERIFY(!recorder.events.contains("reset"));
        QCOMPARE(model->sessions(), after);
        QCOMPARE(model->rowOf(QStringLiteral("2")), 1);
    }

    void resetOnlyWhenAsked() {
        Recorder recorder(*model);
        model->reset(sessionsOf("cab"));
        model->update(sessionsOf("ca"));
        model->reset({});
        QCOMPARE(recorder.events, (QStringList{"reset", "-2..2", "reset"}));
        QCOMPARE(model->count(), 0);
    }

    // Repeated and empty ids (the backend promises neither) stay separate rows.
    void repeatedIds() {
        // Ids cannot serve as unique keys here: two rows share the empty id and two share a.
        const QList<ActiveSession> before{session("", true), session("a"), session("a"), session("")};
        model->reset(before);
        QCOMPARE(model->count(), 4);
        Recorder recorder(*model);
        QList<ActiveSession> after = before;
        after.removeAt(2);
        model->update(after);
        QCOMPARE(model->sessions(), after);
        // The two a rows are equal, so removing row 1 or row 2 leaves the same list; only the
        // number of events is fixed, not the row.
        QCOMPARE(recorder.events.size(), 1);
        QCOMPARE(model->rowOf("a"), 1);
    }

    // Whatever the two lists, the rows end as the new list and every signal
    // fits the rows (the tester checks each one).
    void anyListEndsAsTheNewList_data() {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds let a failing row be run again with the same lists in the same build.
        for (quint32 seed = 1; seed <= 40; ++seed) QTest::addRow("seed %u", seed) << seed;
    }
    void anyListEndsAsTheNewList() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        auto randomList = [&] {
            QList<ActiveSession> list;
            // From 0 to 11 rows out of seven ids, so repeats are common and empty lists occur. The
            // current flag is drawn for each row by itself: a list may have none or several.
            const int n = int(random.bounded(12));
            // ids repeat, and one looks like a numbered repeat of another
            const QStringList ids{"a", "b", "c", "d", "e", "", QStringLiteral("a") + QChar(0x1F) + "1"};
            for (int i = 0; i < n; ++i)
                list.append(session(ids.at(int(random.bounded(qsizetype(ids.size())))), random.bounded(5) == 0,
                                    minutes(random.bounded(3) * 40)));
            return list;
        };
        model->reset(randomList());
        for (int step = 0; step < 6; ++step) {
            const QList<ActiveSession> next = randomList();
            model->update(next);
            QCOMPARE(model->sessions(), next);
            bool others = false;
            // One row that is not current is enough; an empty list or only current rows give
            // false.
            for (const ActiveSession &s : next) others = others || !s.isCurrent();
            QCOMPARE(model->hasOthers(), others);
        }
    }

    void rolesAndLabels() {
        model->reset({ActiveSession("s1", "Pixel 8", "android", "—", std::nullopt, true),
                      ActiveSession("s2", "MacBook", "macos", "10.0.0.2", kNow - hours(3), false)});
        const QModelIndex first = model->index(0), second = model->index(1);
        QCOMPARE(model->data(first, SessionListModel::IconRole).toString(), "smartphone");
        QCOMPARE(model->data(first, SessionListModel::LastSeenRole).toString(), "ismeretlen");
        QCOMPARE(model->data(first, SessionListModel::IsCurrentRole).toBool(), true);
        QCOMPARE(model->data(second, SessionListModel::IconRole).toString(), "computer");
        QCOMPARE(model->data(second, SessionListModel::LastSeenRole).toString(), "3 órája");
        QCOMPARE(model->data(second, SessionListModel::IpAddressRole).toString(), "10.0.0.2");
        QVERIFY(model->roleNames().values().contains("lastSeen"));
        QVERIFY(model->hasOthers());
    }

    // The labels are read against the time of the latest list, not of the first.
    void labelsFollowTheLatestList() {
        Instant now = kNow;
        model->setClock([&] { return now; });
        model->reset({session("a", false, minutes(5))});
        QCOMPARE(model->data(model->index(0), SessionListModel::LastSeenRole).toString(), "5 perce");
        now += minutes(2);
        // The session is the same as before, last seen at kNow - 5 min; with the clock at kNow + 2
        // min its label must read 7.
        model->update({session("a", false, minutes(5))});
        QCOMPARE(model->data(model->index(0), SessionListModel::LastSeenRole).toString(), "7 perce");
    }

    void hasOthersFollowsTheRows() {
        // Watches from before the first list: going from no rows to c alone leaves the value false
        // and sends nothing; adding a and removing it again send the two signals counted below.
        QSignalSpy others(model.get(), &SessionListModel::hasOthersChanged);
        model->reset(sessionsOf("c"));
        QVERIFY(!model->hasOthers());
        model->update(sessionsOf("ca"));
        QVERIFY(model->hasOthers());
        model->update(sessionsOf("c"));
        QVERIFY(!model->hasOthers());
        QCOMPARE(others.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSessionListModel)
#include "tst_session_list_model.moc"
