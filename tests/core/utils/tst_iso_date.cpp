#include "core/utils/iso_date.h"
#include "instant_text.h"

#include <QFile>
#include <QtTest>

#include <chrono>
#include <cstdint>
#include <limits>

using namespace std::chrono;
using namespace instant_text;

// Needed so that an Instant can be stored in a test table column and fetched back from it.
Q_DECLARE_METATYPE(Instant)

class IsoDateTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row, not once per class, so a zone chosen by localFormAheadOfUtc cannot
    // carry over into the next row.
    void init() { setZone(kCentralEurope); }
    void cleanupTestCase() { setZone("UTC"); }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // UTC, or "<none>"
        const auto row = [](const char *name, const char *text, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("Z", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000000Z");
        row("lower-case z", "2024-05-01T10:00:00z", "2024-05-01T10:00:00.000000Z");
        row("positive offset", "2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00.000000Z");
        // A negative offset is added to reach UTC: 05:30 plus 4:30 is 10:00.
        row("negative half-hour offset", "2024-05-01T05:30:00-04:30", "2024-05-01T10:00:00.000000Z");
        row("offset without colon", "2024-05-01T12:00:00+0200", "2024-05-01T10:00:00.000000Z");
        row("offset hours only", "2024-05-01T12:00:00+02", "2024-05-01T10:00:00.000000Z");
        // Taking 14 hours from 01:00 gives 11:00 on the day before, so the day, month and year all
        // change.
        row("offset across midnight", "2025-01-01T01:00:00+14:00", "2024-12-31T11:00:00.000000Z");
        row("microseconds", "2024-05-01T10:00:00.123456Z", "2024-05-01T10:00:00.123456Z");
        // The digits are a decimal fraction and not a count: .5 is 500000 microseconds.
        row("milliseconds", "2024-05-01T10:00:00.5Z", "2024-05-01T10:00:00.500000Z");
        // The seventh digit is cut off, not rounded; rounding would give 123457.
        row("beyond microseconds dropped", "2024-05-01T10:00:00.1234569Z", "2024-05-01T10:00:00.123456Z");
        row("space for T", "2024-05-01 10:00:00Z", "2024-05-01T10:00:00.000000Z");
        row("minutes only", "2024-05-01T10:00Z", "2024-05-01T10:00:00.000000Z");
        row("hours only", "2024-05-01T10Z", "2024-05-01T10:00:00.000000Z");
        row("basic form", "20240501T120000.25+0200", "2024-05-01T10:00:00.250000Z");
        row("basic form, minutes", "20240501T1000Z", "2024-05-01T10:00:00.000000Z");
        // Eight digits are a date in basic form, at local midnight. With summer time at +2 that is
        // 22:00 UTC the day before.
        row("basic date is local midnight", "20240501", "2024-04-30T22:00:00.000000Z");
        row("date forms mixed", "2024-0501", "<none>");
        // Basic and extended notation may not be mixed within the time, though a basic offset
        // after an extended time is accepted above.
        row("basic time, extended seconds", "2024-05-01T1000:00Z", "<none>");
        // Without a zone the text is local time (CEST in May, CET in January).
        row("date only is local midnight", "2024-05-01", "2024-04-30T22:00:00.000000Z");
        row("local summer time", "2024-05-01T12:00:00", "2024-05-01T10:00:00.000000Z");
        // The same zone is at +1 in January, so the offset must be looked up for the date in the
        // text.
        row("local winter time", "2024-01-15T12:00:00.000250", "2024-01-15T11:00:00.000250Z");
        row("not a date", "tegnap", "<none>");
        row("empty text", "", "<none>");
        row("month 13", "2024-13-01", "<none>");
        row("30 February", "2024-02-30", "<none>");
        row("hour 25", "2024-05-01T25:00:00Z", "<none>");
        row("trailing text", "2024-05-01T10:00:00Z tail", "<none>");
        // As text this is no date, although fromEpochNumber accepts the same digits as seconds.
        row("digits only", "1714557600", "<none>");
        // Texts reach further than an instant in microseconds: 10^8 days either side.
        row("last instant of the range", "+275760-09-13T00:00:00Z", "275760-09-13T00:00:00.000000Z");
        row("first instant of the range", "-271821-04-20T00:00:00Z", "-271821-04-20T00:00:00.000000Z");
        row("a microsecond past the range", "+275760-09-13T00:00:00.000001Z", "<none>");
        // The local part is exactly the last instant, but the offset moves it to 00:01 UTC. The
        // range has to be checked after the offset is applied.
        row("an offset past the range", "+275760-09-13T00:00:00-00:01", "<none>");
        // This year is about 3.1 * 10^19 microseconds from the epoch, more than a signed 64-bit
        // count can hold (about 9.2 * 10^18), so it must be refused before a conversion overflows.
        row("six-digit year, UTC", "+999999-12-31T23:59:59Z", "<none>");
        row("six-digit year, local", "+999999-01-01", "<none>");
        row("six-digit year before the epoch", "-999999-01-01T00:00:00Z", "<none>");
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Qualified because the fetched column variable named text hides the function.
        QCOMPARE(instant_text::text(iso_date::parse(text)), expected);
    }

    // Non-negative numbers through both overloads: the parser hands them over
    // as unsigned, a negative one as signed.
    void fromEpochNumber_data() {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("expected"); // UTC, or "<none>"
        const auto row = [](const char *name, const char *number, const char *expected) {
            QTest::newRow(name) << QByteArray(number) << QString::fromUtf8(expected);
        };
        row("zero", "0", "1970-01-01T00:00:00.000000Z");
        row("seconds", "1714557600", "2024-05-01T10:00:00.000000Z");
        row("same instant in milliseconds", "1714557600000", "2024-05-01T10:00:00.000000Z");
        row("milliseconds keep their fraction", "1714557600123", "2024-05-01T10:00:00.123000Z");
        row("negative seconds", "-86400", "1969-12-31T00:00:00.000000Z");
        // Below zero there are no milliseconds: the size rule reads only upwards.
        row("large negative is seconds", "-1714557600", "1915-09-02T14:00:00.000000Z");
        // Exactly 10^12 still counts as seconds; the next row, one higher, is milliseconds and
        // lands in 2001.
        row("10^12 is seconds", "1000000000000", "33658-09-27T01:46:40.000000Z");
        row("10^12 + 1 is milliseconds", "1000000000001", "2001-09-09T01:46:40.001000Z");
        // 10^8 days of 86,400,000 milliseconds each make 8.64 * 10^15, the last accepted value.
        row("largest milliseconds", "8640000000000000", "275760-09-13T00:00:00.000000Z");
        row("past the largest", "8640000000000001", "<none>");
        row("earliest seconds", "-8640000000000", "-271821-04-20T00:00:00.000000Z");
        row("before the earliest", "-8640000000001", "<none>");
        // The three extremes would overflow if scaled to microseconds first, so they must be
        // refused by size.
        row("largest signed", "9223372036854775807", "<none>");
        row("smallest signed", "-9223372036854775808", "<none>");
        row("largest unsigned", "18446744073709551615", "<none>");
    }
    void fromEpochNumber() {
        QFETCH(QByteArray, number);
        QFETCH(QString, expected);
        bool ok = false;
        if (number.startsWith('-')) {
            const qint64 value = number.toLongLong(&ok);
            QVERIFY(ok);
            QCOMPARE(text(iso_date::fromEpochNumber(std::int64_t(value))), expected);
            return;
        }
        // Read as unsigned because the largest row does not fit a signed 64-bit integer.
        const quint64 value = number.toULongLong(&ok);
        QVERIFY(ok);
        QCOMPARE(text(iso_date::fromEpochNumber(std::uint64_t(value))), expected);
        // Values that fit are also sent through the signed overload, which must agree. Only the
        // largest unsigned row skips this.
        if (value <= quint64(std::numeric_limits<std::int64_t>::max()))
            QCOMPARE(text(iso_date::fromEpochNumber(std::int64_t(value))), expected);
    }

    // Local time written and read back where the local date differs from UTC's.
    void localFormAheadOfUtc_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Instant>("instant");
        QTest::addColumn<QString>("local");
        const QByteArray far(kFarEast);
        const QByteArray central(kCentralEurope);
        QTest::newRow("last microsecond of the year")
            << far << utc(2024, 12, 31, 9, 59, 59, 999999) << "2024-12-31T23:59:59.999999";
        // This zone is 14 hours ahead, so 10:30 UTC on 31 December is 00:30 on 1 January.
        QTest::newRow("first hour of the year")
            << far << utc(2024, 12, 31, 10, 30, 0, 123456) << "2025-01-01T00:30:00.123456";
        QTest::newRow("leap day") << far << utc(2024, 2, 28, 12, 0, 0) << "2024-02-29T02:00:00.000";
        // The last instant of the range, 10^8 days in microseconds. Its local text lies 14 hours
        // past the UTC limit and must still read back.
        QTest::newRow("six-digit year") << far << Instant(microseconds(8'640'000'000'000'000'000LL))
                                        << "+275760-09-13T14:00:00.000";
        // 5000 microseconds are 5 milliseconds. Whole milliseconds are written with three digits,
        // anything finer with six.
        QTest::newRow("milliseconds only") << central << utc(2024, 1, 15, 11, 0, 0, 5000) << "2024-01-15T12:00:00.005";
        // The count is negative here, -3,599,999,999 microseconds, so the fraction must be taken
        // by rounding down to get .000001.
        QTest::newRow("before the epoch") << central << utc(1969, 12, 31, 23, 0, 0, 1) << "1970-01-01T00:00:00.000001";
        // Summer time (+13) in December, from the zone database.
        QTest::newRow("Auckland, late on 31 December")
            << QByteArray("Pacific/Auckland") << utc(2024, 12, 31, 10, 59, 0, 1000) << "2024-12-31T23:59:00.001";
        // At +13, 11:00 UTC is exactly local midnight; the row before it is still in the old year.
        QTest::newRow("Auckland, New Year")
            << QByteArray("Pacific/Auckland") << utc(2024, 12, 31, 11, 0, 0) << "2025-01-01T00:00:00.000";
    }
    void localFormAheadOfUtc() {
        QFETCH(QByteArray, zone);
        QFETCH(Instant, instant);
        QFETCH(QString, local);
        // Zones starting with XST or CET run without a file lookup. Other names need their zone
        // file, and the row is skipped when it is absent.
        if (!zone.startsWith("XST") && !zone.startsWith("CET") && !QFile::exists("/usr/share/zoneinfo/" + zone))
            QSKIP("zone database not installed");
        setZone(zone.constData());
        QCOMPARE(iso_date::formatLocal(instant), local);
        // The local text has no offset, so it returns to the same instant only while the zone set
        // above is still in force.
        QCOMPARE(text(iso_date::parse(local)), utcText(instant));
    }
};

QTEST_GUILESS_MAIN(IsoDateTest)
#include "tst_iso_date.moc"
