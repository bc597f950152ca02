/*
 * Checks the icon name chosen for a platform and the Hungarian label for a last-seen time. Data
 * rows go to sessions::iconFor() and sessions::lastSeenLabel(), and the results are compared as
 * exact strings. Ages are tried on both sides of the unit limits against a fixed now, then as
 * calendar dates in a zone set through TZ, and last against the real clock. The zone holds for the
 * whole process and outlasts a test function, so a test whose result depends on it calls setZone()
 * first.
 */
#include "features/profile/presentation/widgets/session_labels.h"

#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace std::chrono;
using Instant = User::TimePoint;
Q_DECLARE_METATYPE(Instant)

namespace {

void setZone(const char *tz) {
    // Through Qt's lock: QtTest's watchdog thread reads the environment at every
    // test function, and a bare setenv() beside that read can crash it.
    qputenv("TZ", tz);
    // localtime_r() need not look at TZ again by itself; tzset() makes the C library take over the
    // new zone.
    tzset();
}

// Counts from the UTC calendar, whatever zone setZone() has put in force: utc(2024, 6, 15, 12) is
// 19889 days after 1970-01-01 plus 12 hours.
Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
    return Instant(sys_days(year(y) / month(mo) / day(d)).time_since_epoch()) + hours(h) + minutes(mi);
}

} // namespace

// The icon and the "seen ... ago" text of a session row.
class TestSessionLabels : public QObject {
    Q_OBJECT
private slots:
    void iconForPlatform_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("icon");
        QTest::newRow("android") << "android"
                                 << "smartphone";
        QTest::newRow("ios") << "ios"
                             << "smartphone";
        QTest::newRow("web") << "web"
                             << "language";
        QTest::newRow("windows") << "windows"
                                 << "computer";
        QTest::newRow("macos") << "macos"
                               << "computer";
        QTest::newRow("linux") << "linux"
                               << "computer";
        QTest::newRow("unknown") << "unknown"
                                 << "devices_other";
        QTest::newRow("ipados") << "ipados"
                                << "devices_other";
        QTest::newRow("chromeos") << "chromeos"
                                  << "devices_other";
        QTest::newRow("empty") << ""
                               << "devices_other";
        // the reader lower-cases; anything else is compared exactly
        QTest::newRow("not lower-cased") << "macOS"
                                         << "devices_other";
        QTest::newRow("with blanks") << " linux"
                                     << "devices_other";
    }
    void iconForPlatform() {
        QFETCH(QString, platform);
        QFETCH(QString, icon);
        QCOMPARE(sessions::iconFor(platform), icon);
    }

    void lastSeenAgo_data() {
        QTest::addColumn<qint64>("agoMicroseconds"); // now − lastSeen
        QTest::addColumn<QString>("label");
        // Built up in microseconds as qint64: 30 * d is 2,592,000,000,000, far beyond 32 bits.
        const qint64 s = 1'000'000, min = 60 * s, h = 60 * min, d = 24 * h;
        QTest::newRow("now") << qint64(0) << "épp most";
        QTest::newRow("a microsecond short of a minute") << min - 1 << "épp most";
        QTest::newRow("one minute") << min << "1 perce";
        QTest::newRow("5 minutes") << 5 * min << "5 perce";
        QTest::newRow("59 min 59 s") << 59 * min + 59 * s << "59 perce";
        QTest::newRow("a microsecond short of an hour") << h - 1 << "59 perce";
        QTest::newRow("exactly 60 minutes") << h << "1 órája";
        QTest::newRow("23 h 59 min") << 23 * h + 59 * min << "23 órája";
        QTest::newRow("exactly a day") << d << "1 napja";
        QTest::newRow("29 d 23 h") << 29 * d + 23 * h << "29 napja";
        // The last age with a day count; one microsecond more and lastSeenDate() expects a date.
        QTest::newRow("a microsecond short of 30 days") << 30 * d - 1 << "29 napja";
        // A negative age puts lastSeen after now, here 12:03 against 12:00; it reads like zero,
        // with no negative count.
        QTest::newRow("a few minutes in the future") << -3 * min << "épp most";
        QTest::newRow("a microsecond in the future") << qint64(-1) << "épp most";
        QTest::newRow("a year in the future") << -365 * d << "épp most";
    }
    void lastSeenAgo() {
        QFETCH(qint64, agoMicroseconds);
        QFETCH(QString, label);
        setZone("UTC0");
        const Instant now = utc(2024, 6, 15, 12);
        QCOMPARE(sessions::lastSeenLabel(now - microseconds(agoMicroseconds), now), label);
    }

    // From 30 days on, the calendar date of the time in the local zone.
    void lastSeenDate_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Instant>("lastSeen");
        QTest::addColumn<Instant>("now");
        QTest::addColumn<QString>("label");
        // 5 March to 4 April at the same hour is 26 + 4 = 30 days, the first age shown as a date.
        QTest::newRow("exactly 30 days") << QByteArray("UTC0") << utc(2024, 3, 5, 12) << utc(2024, 4, 4, 12)
                                         << "2024. 03. 05.";
        QTest::newRow("years later") << QByteArray("UTC0") << utc(2019, 11, 23) << utc(2024, 6, 1) << "2019. 11. 23.";
        // In a POSIX TZ string the sign is reversed: XST-14 is 14 hours ahead of UTC, so 23:30
        // becomes 13:30 on 1 January.
        QTest::newRow("late on 31 Dec UTC, 14 h ahead")
            << QByteArray("XST-14") << utc(2023, 12, 31, 23, 30) << utc(2024, 3, 1) << "2024. 01. 01.";
        // PST8 is behind UTC: 03:00 becomes 19:00 of the day before, and the year changes with it.
        QTest::newRow("early on 1 Jan UTC, 8 h behind")
            << QByteArray("PST8") << utc(2024, 1, 1, 3) << utc(2024, 3, 1) << "2023. 12. 31.";
        QTest::newRow("before 1970") << QByteArray("UTC0") << utc(1969, 7, 20, 20, 17) << utc(2024, 1, 1)
                                     << "1969. 07. 20.";
    }
    void lastSeenDate() {
        QFETCH(QByteArray, zone);
        QFETCH(Instant, lastSeen);
        QFETCH(Instant, now);
        QFETCH(QString, label);
        setZone(zone.constData());
        QCOMPARE(sessions::lastSeenLabel(lastSeen, now), label);
    }

    void lastSeenUnknown() { QCOMPARE(sessions::lastSeenLabel(std::nullopt, utc(2024, 1, 1)), "ismeretlen"); }

    // Against the real clock: a time just now and one two hours back.
    void lastSeenAgainstTheClock() {
        // system_clock may tick finer than a microsecond, and chrono narrows only through an
        // explicit cast.
        const Instant now = time_point_cast<microseconds>(system_clock::now());
        QCOMPARE(sessions::lastSeenLabel(now), "épp most");
        // The spare minute keeps the age above two hours if the clock is set back a little between
        // the two readings.
        QCOMPARE(sessions::lastSeenLabel(now - hours(2) - minutes(1)), "2 órája");
    }
};

QTEST_GUILESS_MAIN(TestSessionLabels)
#include "tst_session_labels.moc"
