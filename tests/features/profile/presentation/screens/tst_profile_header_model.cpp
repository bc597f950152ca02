/*
 * Checks the texts of the profile header and what becomes of a tap on its picture. The text tests
 * need no account: they set a property or call a static function and compare the string, with the
 * process's time zone as hidden shared state. The picture tests build an app container whose image
 * picker is replaced by a scripted one, hand the account's AvatarController to the model and count
 * the messages that reach a fake snack bar host. As the picker answers on a later turn of the
 * event loop, its outcome is scripted before pick() and the loop must run before anything is
 * checked.
 */
#include "app/app_fixture.h"
#include "features/profile/application/signed_in_account.h"

#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/screens/profile_header_model.h"

#include <QTemporaryDir>
#include <QCoro/QCoroTimer>
#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace std::chrono;
using Instant = User::TimePoint;
// Lets an Instant travel in a QVariant, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(Instant)

namespace {

void setZone(const char *tz) {
    // Through Qt's lock: QtTest's watchdog thread reads the environment at every
    // test function, and a bare setenv() beside that read can crash it.
    qputenv("TZ", tz);
    // The C library keeps its own parsed copy of TZ; this makes it read the value just set instead
    // of the previous row's.
    tzset();
}

// Instants count from the 1970 epoch in UTC, so the date becomes a day count and the time is
// added: utc(2023, 12, 31, 23, 30) is half an hour before 2024 in UTC.
Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
    return Instant(sys_days(year(y) / month(mo) / day(d)).time_since_epoch()) + hours(h) + minutes(mi);
}

class FakePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QUrl>> pickImage(ImageSource, int, int, int) override {
        // as the file panel: the answer comes on a later turn of the event loop
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Thrown inside the coroutine, so it reaches whoever awaits the task, not the code that
        // called pickImage().
        if (fail) throw std::runtime_error("picker broke");
        co_return next;
    }
    // Both settings are read after the sleep; an empty value plays the user's cancel, and fail
    // wins over it.
    std::optional<QUrl> next;
    bool fail = false;
};

// What a SnackbarHost is asked for.
class SnackHost : public QObject {
    Q_OBJECT
public:
    // The class is local to this file, so the model can reach this only by name through the
    // meta-object: the name and parameter type must stay.
    Q_INVOKABLE void enqueueMessage(const QVariant &text) { added << text.toString(); }
    QStringList added;
};

} // namespace

// The header's texts and its picture action.
class TestProfileHeaderModel : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after every data row, also a failed one, so no row's zone leaks into the
    // next.
    void cleanup() { setZone("UTC0"); }

    void nameOrSample_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "Kovács Anna"
                              << "Kovács Anna";
        QTest::newRow("kept untrimmed") << " Kovács Anna "
                                        << " Kovács Anna ";
        QTest::newRow("empty") << "" << ProfileHeaderModel::sampleName();
        QTest::newRow("blanks") << "   " << ProfileHeaderModel::sampleName();
        QTest::newRow("tab and line feed") << "\t\n" << ProfileHeaderModel::sampleName();
    }
    void nameOrSample() {
        QFETCH(QString, fullName);
        QFETCH(QString, shown);
        ProfileHeaderModel model;
        model.setFullName(fullName);
        QCOMPARE(model.name(), shown);
    }

    void sampleIsATwoWordName() {
        const QStringList words = ProfileHeaderModel::sampleName().split(u' ');
        QCOMPARE(words.size(), 2);
        // The empty check comes first because at(0) needs at least one character.
        for (const QString &word : words) QVERIFY(!word.isEmpty() && word.at(0).isUpper());
    }

    // The year in local time: late on 31 December in UTC is already the next
    // year 14 hours ahead, and early on 1 January still the last one 8 behind.
    void memberSinceInLocalTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Instant>("createdAt");
        QTest::addColumn<QString>("text");
        // POSIX zone strings count hours west of Greenwich, so the sign looks reversed: "XST-14"
        // is 14 hours ahead. There 23:30 on 31 December is 13:30 on 1 January 2024, while in
        // "PST8" 03:00 on 1 January is still 19:00 on 31 December 2023.
        QTest::newRow("UTC") << QByteArray("UTC0") << utc(2023, 12, 31, 23, 30) << "Tag 2023. óta";
        QTest::newRow("14 h ahead of UTC") << QByteArray("XST-14") << utc(2023, 12, 31, 23, 30) << "Tag 2024. óta";
        QTest::newRow("10 h ahead, an hour short of midnight")
            << QByteArray("XST-10") << utc(2023, 12, 31, 13) << "Tag 2023. óta";
        QTest::newRow("8 h behind UTC") << QByteArray("PST8") << utc(2024, 1, 1, 3) << "Tag 2023. óta";
    }
    void memberSinceInLocalTime() {
        QFETCH(QByteArray, zone);
        QFETCH(Instant, createdAt);
        QFETCH(QString, text);
        setZone(zone.constData());
        QCOMPARE(ProfileHeaderModel::memberSinceText(createdAt), text);
        // the same through the property the view sets
        ProfileHeaderModel model;
        model.setCreatedAt(
            QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(createdAt.time_since_epoch()).count(), Qt::UTC));
        QCOMPARE(model.memberSince(), text);
    }

    void memberSinceUnknown() {
        QCOMPARE(ProfileHeaderModel::memberSinceText(std::nullopt), QString());
        ProfileHeaderModel model;
        QCOMPARE(model.memberSince(), QString());
        // An invalid date set through the property must read like one that was never set.
        model.setCreatedAt(QDateTime());
        QCOMPARE(model.memberSince(), QString());
    }

    // Picking: a failure of any kind adds one snack bar to the host taken at
    // the tap (also when the header is gone meanwhile); a cancel adds none.
    void pickReportsFailuresOnly_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("headerGone");
        QTest::addColumn<int>("snacks");
        QTest::newRow("picker fails") << "fail" << false << 1;
        QTest::newRow("not a picture") << "text" << false << 1;
        QTest::newRow("no such file") << "missing" << false << 1;
        QTest::newRow("header gone, host kept") << "text" << true << 1;
        QTest::newRow("cancelled") << "cancel" << false << 0;
        QTest::newRow("a picture") << "png" << false << 0;
    }
    void pickReportsFailuresOnly() {
        QFETCH(QString, outcome);
        QFETCH(bool, headerGone);
        QFETCH(int, snacks);
        auto picker = std::make_shared<FakePicker>();
        AppFixture app({ProviderContainer::overrideWith(imagePickerProvider, std::shared_ptr<ImagePicker>(picker))});
        SignedInAccount account(*app.container);
        AvatarController &avatar = *account.avatar();
        // Lets the first load end, so that hasPicture() below tells about the pick alone.
        QVERIFY(testing_support::waitUntil([&] { return !avatar.loading(); }));

        QTemporaryDir dir;
        const QString path = dir.filePath("kep.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (outcome == u"png") {
            QImage(8, 8, QImage::Format_RGB32).save(&file, "png");
        } else {
            // The name still ends in .png, so the refusal has to come from the contents.
            file.write("nem kep");
        }
        // Flushes the bytes to disk before the picker offers the file.
        file.close();
        picker->fail = outcome == u"fail";
        if (outcome == u"cancel")
            picker->next = std::nullopt;
        else
            picker->next = QUrl::fromLocalFile(outcome == u"missing" ? dir.filePath("nincs.png") : path);

        SnackHost host;
        auto model = std::make_unique<ProfileHeaderModel>();
        model->setAvatar(&avatar);
        model->pick(&host);
        // The picker is still in its 5 ms sleep here, so the model dies with the pick under way.
        if (headerGone) model.reset();
        QTRY_COMPARE(host.added.size(), snacks);
        // With no snack bar expected the line above passes at once; the pause gives a late or
        // second message time to show up.
        QTest::qWait(50);
        QCOMPARE(host.added.size(), snacks);
        if (snacks) QCOMPARE(host.added.first(), "Nem sikerült betölteni a képet.");
        QTRY_COMPARE(avatar.hasPicture(), outcome == u"png");
    }

    void pickWithTheHostGoneDoesNotCrash() {
        auto picker = std::make_shared<FakePicker>();
        picker->fail = true;
        AppFixture app({ProviderContainer::overrideWith(imagePickerProvider, std::shared_ptr<ImagePicker>(picker))});
        SignedInAccount account(*app.container);
        ProfileHeaderModel model;
        model.setAvatar(account.avatar());
        auto host = std::make_unique<SnackHost>();
        QPointer<SnackHost> watch(host.get());
        model.pick(host.get());
        // Destroyed before the picker fails; the 20 ms below outlast its 5 ms, so the report is
        // attempted with no host left.
        host.reset();
        QTest::qWait(20);
        QVERIFY(!watch);
    }
};

QTEST_MAIN(TestProfileHeaderModel)
#include "tst_profile_header_model.moc"
