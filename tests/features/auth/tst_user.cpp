/*
 * Checks User where it meets JSON and in the texts it derives for display. Each data-driven test
 * takes its rows from the function of the same name ending in _data; a row holds a User or a JSON
 * text with the expected outcome, and QtTest runs the test body once per row. Dates tie the tests
 * together: created_at is written as local time without an offset, so the current zone is shared
 * state that has to be set before toJson or fromJson runs. Two tests choose a zone per row, and
 * init puts the usual one back before the next.
 */
#include "features/auth/data/models/user.h"
#include "instant_text.h"

#include <QtTest>

#include <chrono>

using nlohmann::ordered_json;
using namespace std::chrono;
using namespace instant_text;

// The test table stores its cells by metatype, so addColumn and QFETCH need Instant to be known to
// Qt's type system.
Q_DECLARE_METATYPE(Instant)

namespace {

// Malformed text makes ordered_json::parse throw its own parse_error, so the rows have to be valid
// JSON for User's code to be reached at all.
ordered_json parse(const QByteArray &json) { return ordered_json::parse(json.constBegin(), json.constEnd()); }

} // namespace

class UserTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row, not just once per test function. That undoes the
    // zones chosen by the round-trip and local-form tests, so a row never inherits the zone of the
    // one before it.
    void init() { setZone(kCentralEurope); }
    // Runs once after the last test, so the zone of the last row does not outlive the tests.
    void cleanupTestCase() { setZone("UTC"); }

    // The rows vary the fraction of the second, because the number of digits written depends on
    // it: six when there are microseconds to keep, otherwise three.
    void toJsonWritesEveryKeyInOrder_data() {
        QTest::addColumn<User>("user");
        QTest::addColumn<QByteArray>("expected");
        // In May the zone is two hours ahead, so 07:30 UTC is written as 09:30. The 250
        // microseconds do not fit in milliseconds, which gives the six digits .000250.
        QTest::newRow("microseconds kept")
            << User("7", "Kiss Anna", "anna@example.hu", std::nullopt, true, utc(2024, 5, 1, 7, 30, 0, 250))
            << QByteArray(R"({"id":"7","full_name":"Kiss Anna","email":"anna@example.hu",)"
                          R"("avatarUrl":null,"two_factor_enabled":true,)"
                          R"("created_at":"2024-05-01T09:30:00.000250"})");
        // In January the shift is one hour, so 11:00 UTC becomes 12:00. A whole second still gets
        // its three zeros instead of losing the fraction.
        QTest::newRow("milliseconds always")
            << User("7", "", "a@b.hu", QString("cdn.example.hu/a.png"), false, utc(2024, 1, 15, 11, 0, 0))
            << QByteArray(R"({"id":"7","full_name":"","email":"a@b.hu",)"
                          R"("avatarUrl":"cdn.example.hu/a.png","two_factor_enabled":false,)"
                          R"("created_at":"2024-01-15T12:00:00.000"})");
        // 5000 microseconds are exactly 5 milliseconds, so nothing is left over and three digits
        // are enough: .005.
        QTest::newRow("milliseconds only") << User("7", "", "", std::nullopt, false, utc(2024, 1, 15, 11, 0, 0, 5000))
                                           << QByteArray(R"({"id":"7","full_name":"","email":"",)"
                                                         R"("avatarUrl":null,"two_factor_enabled":false,)"
                                                         R"("created_at":"2024-01-15T12:00:00.005"})");
        // Missing values are written as null or false and their keys stay in place. The expected
        // literal is split after \x96 because a hex escape takes every hex digit that follows, and
        // the d of the name would be read as part of it.
        QTest::newRow("no date") << User("x", "Ödön", "o@b.hu")
                                 << QByteArray("{\"id\":\"x\",\"full_name\":\"\xc3\x96"
                                               "d\xc3\xb6n\",\"email\":\"o@b.hu\","
                                               "\"avatarUrl\":null,\"two_factor_enabled\":false,\"created_at\":null}");
    }
    void toJsonWritesEveryKeyInOrder() {
        QFETCH(User, user);
        QFETCH(QByteArray, expected);
        // Comparing the dumped text rather than two JSON values is what checks the key order:
        // ordered_json keeps its members in insertion order, and dump() without an indent adds no
        // white space.
        QCOMPARE(QByteArray::fromStdString(user.toJson().dump()), expected);
    }

    // The zone is a column because created_at passes through local time, so the same User takes a
    // different path in a different zone.
    void roundTripKeepsEveryField_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<User>("user");
        // The fraction .678901 uses all six digits, so a loss of precision in either direction
        // changes the result. The text in between says 05:04:05.678901, two hours ahead of UTC.
        QTest::newRow("microseconds, summer")
            << QByteArray(kCentralEurope)
            << User("42", "Kiss Anna", "anna@example.hu", QString("cdn.example.hu/x.png"), true,
                    utc(2024, 7, 1, 3, 4, 5, 678901));
        QTest::newRow("whole seconds, winter")
            << QByteArray(kCentralEurope) << User("1", "", "a@b.hu", std::nullopt, false, utc(2024, 1, 1, 0, 0, 0));
        // One hour before the epoch plus one microsecond is the count -3,599,999,999, while the
        // local clock already shows 00:00:00.000001 on 1 January 1970. The count is negative
        // although the local date is not before 1970.
        QTest::newRow("before the epoch")
            << QByteArray(kCentralEurope)
            << User("1", "", "a@b.hu", std::nullopt, false, utc(1969, 12, 31, 23, 0, 0, 1));
        // Local 23:59:59.999999 on New Year's Eve: the UTC date is still the 31st.
        QTest::newRow("new year's eve ahead of UTC, late")
            << QByteArray(kFarEast)
            << User("1", "", "a@b.hu", std::nullopt, false, utc(2024, 12, 31, 9, 59, 59, 999999));
        // Already 1 January locally while UTC is still on 31 December.
        QTest::newRow("new year's eve ahead of UTC, next day locally")
            << QByteArray(kFarEast)
            << User("1", "", "a@b.hu", std::nullopt, false, utc(2024, 12, 31, 10, 30, 0, 123456));
        // Empty texts have to come back empty, and the absent date and picture have to come back
        // absent, not as an empty text or the epoch.
        QTest::newRow("no date, no picture") << QByteArray(kCentralEurope) << User("", "", "");
        // The ends of the date range, whose years need six digits.
        QTest::newRow("latest date") << QByteArray(kCentralEurope)
                                     << User("1", "", "", std::nullopt, false,
                                             User::TimePoint(microseconds(8'640'000'000'000'000'000LL)));
        // The limits lie 100,000,000 days either side of the epoch, 8.64e18 microseconds. That
        // still fits a signed 64-bit count, which ends near 9.22e18, but leaves little room for
        // arithmetic on top.
        QTest::newRow("earliest date") << QByteArray(kFarEast)
                                       << User("1", "", "", std::nullopt, false,
                                               User::TimePoint(microseconds(-8'640'000'000'000'000'000LL)));
    }
    void roundTripKeepsEveryField() {
        QFETCH(QByteArray, zone);
        QFETCH(User, user);
        // Has to come before toJson, and the zone must stay the same until fromJson is done:
        // writing and reading both depend on it.
        setZone(zone.constData());
        // Through the text the keychain keeps, as the cached user travels.
        const User back = User::fromJson(ordered_json::parse(user.toJson().dump()));
        // The getters are compared one by one ahead of the final ==, so that a failure names the
        // field that changed.
        QCOMPARE(back.id(), user.id());
        QCOMPARE(back.fullName(), user.fullName());
        QCOMPARE(back.email(), user.email());
        QCOMPARE(back.avatarUrl(), user.avatarUrl());
        QCOMPARE(back.twoFactorEnabled(), user.twoFactorEnabled());
        QCOMPARE(text(back.createdAt()), text(user.createdAt()));
        QVERIFY(back == user);
    }

    // The local form itself is iso_date's (tests/core/utils): here, that toJson
    // writes it and fromJson reads it back.
    void createdAtInLocalFormAheadOfUtc_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Instant>("instant");
        QTest::addColumn<QString>("local");
        const QByteArray far(kFarEast);
        // kFarEast is 14 hours ahead of UTC: 09:59:59.999999 plus 14 hours is the last microsecond
        // before local midnight.
        QTest::newRow("last microsecond of the year")
            << far << utc(2024, 12, 31, 9, 59, 59, 999999) << "2024-12-31T23:59:59.999999";
        // 10:30 plus 14 hours passes midnight, so day, month and year all move on while the UTC
        // date stays in 2024.
        QTest::newRow("first hour of the year")
            << far << utc(2024, 12, 31, 10, 30, 0, 123456) << "2025-01-01T00:30:00.123456";
        // Noon on 28 February plus 14 hours is 02:00 on the 29th, a day that exists because 2024
        // is a leap year.
        QTest::newRow("leap day") << far << utc(2024, 2, 28, 12, 0, 0) << "2024-02-29T02:00:00.000";
        // A year above 9999 is written with a sign and six digits. The local text is 14 hours
        // later than the latest allowed instant, yet reading it back must still succeed, since the
        // instant it stands for is in range.
        QTest::newRow("six-digit year") << far << Instant(microseconds(8'640'000'000'000'000'000LL))
                                        << "+275760-09-13T14:00:00.000";
        // Summer time (+13) in December, from the zone database.
        QTest::newRow("Auckland, late on 31 December")
            << QByteArray("Pacific/Auckland") << utc(2024, 12, 31, 10, 59, 0, 1000) << "2024-12-31T23:59:00.001";
        // One minute after the even minute of the row above: 11:00 UTC plus 13 hours is exactly
        // midnight, so the year changes.
        QTest::newRow("Auckland, New Year")
            << QByteArray("Pacific/Auckland") << utc(2024, 12, 31, 11, 0, 0) << "2025-01-01T00:00:00.000";
    }
    void createdAtInLocalFormAheadOfUtc() {
        QFETCH(QByteArray, zone);
        QFETCH(Instant, instant);
        QFETCH(QString, local);
        // A zone whose text starts with XST skips the file check; a named one such as
        // Pacific/Auckland needs its rules from the zone database. On a machine without them the
        // row is skipped, as it would otherwise fail for a reason that has nothing to do with
        // User.
        if (!zone.startsWith("XST") && !QFile::exists("/usr/share/zoneinfo/" + zone))
            QSKIP("zone database not installed");
        setZone(zone.constData());
        const User user("1", "", "", std::nullopt, false, instant);
        // get<std::string>() throws if created_at is not a text, so this line also checks the type
        // of the member.
        QCOMPARE(QString::fromStdString(user.toJson()["created_at"].get<std::string>()), local);
        // The text carries no offset, so it names the same instant only while the zone is the one
        // it was written in.
        QVERIFY(User::fromJson(user.toJson()) == user);
    }

    // Each field has a preferred key and a fallback. The rows pin when the fallback is used: when
    // the preferred key is missing or null, and not when it holds an empty or false value.
    void fromJsonReadsKeyAlternatives_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("avatarUrl"); // "<none>" when absent
        QTest::addColumn<bool>("twoFactor");

        QTest::newRow("empty object") << QByteArray("{}") << ""
                                      << ""
                                      << ""
                                      << "<none>" << false;
        // Without an id the e-mail address takes its place, so the user still has an identifier.
        QTest::newRow("email doubles as id") << QByteArray(R"({"email":"a@b.hu"})") << "a@b.hu"
                                             << ""
                                             << "a@b.hu"
                                             << "<none>" << false;
        QTest::newRow("null id falls back to email") << QByteArray(R"({"id":null,"email":"a@b.hu"})") << "a@b.hu"
                                                     << ""
                                                     << "a@b.hu"
                                                     << "<none>" << false;
        // An id sent as a number is accepted and kept as its decimal text, unlike the other text
        // fields, where a number is refused.
        QTest::newRow("numeric id as text") << QByteArray(R"({"id":42})") << "42"
                                            << ""
                                            << ""
                                            << "<none>" << false;
        QTest::newRow("negative numeric id") << QByteArray(R"({"id":-7})") << "-7"
                                             << ""
                                             << ""
                                             << "<none>" << false;
        QTest::newRow("name when full_name missing") << QByteArray(R"({"name":"Béla"})") << ""
                                                     << "Béla"
                                                     << ""
                                                     << "<none>" << false;
        QTest::newRow("name when full_name null") << QByteArray(R"({"full_name":null,"name":"Béla"})") << ""
                                                  << "Béla"
                                                  << ""
                                                  << "<none>" << false;
        // An empty text is a value, so it hides the alternative key; the result is an empty name,
        // not Béla.
        QTest::newRow("empty full_name wins over name") << QByteArray(R"({"full_name":"","name":"Béla"})") << ""
                                                        << ""
                                                        << ""
                                                        << "<none>" << false;
        QTest::newRow("avatar_url alternative") << QByteArray(R"({"avatar_url":"cdn.example.hu/p.png"})") << ""
                                                << ""
                                                << ""
                                                << "cdn.example.hu/p.png" << false;
        QTest::newRow("avatarUrl first") << QByteArray(R"({"avatarUrl":"a","avatar_url":"b"})") << ""
                                         << ""
                                         << ""
                                         << "a" << false;
        QTest::newRow("null avatarUrl falls back") << QByteArray(R"({"avatarUrl":null,"avatar_url":"b"})") << ""
                                                   << ""
                                                   << ""
                                                   << "b" << false;
        QTest::newRow("twoFactorEnabled alternative") << QByteArray(R"({"twoFactorEnabled":true})") << ""
                                                      << ""
                                                      << ""
                                                      << "<none>" << true;
        QTest::newRow("null two_factor_enabled falls back")
            << QByteArray(R"({"two_factor_enabled":null,"twoFactorEnabled":true})") << ""
            << ""
            << ""
            << "<none>" << true;
        // false is a value too. Combining the two keys with a logical or would give true here.
        QTest::newRow("two_factor_enabled first")
            << QByteArray(R"({"two_factor_enabled":false,"twoFactorEnabled":true})") << ""
            << ""
            << ""
            << "<none>" << false;
        // A number under name is refused when that key is read. Here full_name already supplies
        // the name, so the 5 is not looked at and no error results.
        QTest::newRow("wrong-typed alternative behind a used key is not read")
            << QByteArray(R"({"full_name":"A","name":5})") << ""
            << "A"
            << ""
            << "<none>" << false;
    }
    void fromJsonReadsKeyAlternatives() {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, fullName);
        QFETCH(QString, email);
        QFETCH(QString, avatarUrl);
        QFETCH(bool, twoFactor);
        const User user = User::fromJson(parse(json));
        QCOMPARE(user.id(), id);
        QCOMPARE(user.fullName(), fullName);
        QCOMPARE(user.email(), email);
        // Folding the optional into a marker text lets one column tell an absent picture from an
        // empty address.
        QCOMPARE(user.avatarUrl().value_or(QStringLiteral("<none>")), avatarUrl);
        QCOMPARE(user.twoFactorEnabled(), twoFactor);
        // None of the rows carries a date, so the field has to stay unset instead of falling to
        // the epoch.
        QVERIFY(!user.createdAt());
    }

    // These rows have to throw, not fall back to a default. The JSON itself is well-formed in
    // each; the fault lies in the type or range of a value.
    void fromJsonRejectsWrongTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("email number") << QByteArray(R"({"email":5})");
        QTest::newRow("full_name number") << QByteArray(R"({"full_name":5})");
        QTest::newRow("name bool") << QByteArray(R"({"name":true})");
        QTest::newRow("avatarUrl object") << QByteArray(R"({"avatarUrl":{}})");
        QTest::newRow("avatar_url number") << QByteArray(R"({"avatar_url":1})");
        // 1 and 0 are refused as flags: there is no conversion from numbers, nor from the text in
        // the row after next.
        QTest::newRow("two-factor 1") << QByteArray(R"({"two_factor_enabled":1})");
        QTest::newRow("two-factor 0") << QByteArray(R"({"two_factor_enabled":0})");
        QTest::newRow("two-factor text") << QByteArray(R"({"twoFactorEnabled":"true"})");
        // Above 10^12 an integer counts milliseconds, and the range ends at 8,640,000,000,000,000
        // of them, so this is one too many.
        QTest::newRow("date beyond the range in milliseconds") << QByteArray(R"({"created_at":8640000000000001})");
        // 2^64 - 1 is a valid unsigned value but does not fit a signed 64-bit count; a plain cast
        // would turn it into -1, just before the epoch.
        QTest::newRow("date beyond 64 bits") << QByteArray(R"({"created_at":18446744073709551615})");
        // Counted in seconds this is one beyond the limit of 8,640,000,000,000. In milliseconds it
        // would be well within range, so the row also fixes that a large negative integer is taken
        // as seconds.
        QTest::newRow("date far before the epoch") << QByteArray(R"({"created_at":-8640000000001})");
        // A list is not unwrapped, even when its single element would be a valid user.
        QTest::newRow("not an object") << QByteArray(R"([{"email":"a@b.hu"}])");
    }
    void fromJsonRejectsWrongTypes() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, User::fromJson(parse(json)));
    }

    // Which reading a JSON value gets: integers count from the epoch, every
    // other value is read as the ISO text of its text form (the readings
    // themselves are iso_date's, tested there).
    void parseDate_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // UTC, or "<none>"
        QTest::newRow("null") << QByteArray("null") << "<none>";
        QTest::newRow("seconds") << QByteArray("1714557600") << "2024-05-01T10:00:00.000000Z";
        QTest::newRow("same instant in milliseconds") << QByteArray("1714557600000") << "2024-05-01T10:00:00.000000Z";
        QTest::newRow("negative seconds") << QByteArray("-86400") << "1969-12-31T00:00:00.000000Z";
        // The border belongs to the seconds: 10^12 is still read as seconds and lands in the year
        // 33658, while the next integer is read as milliseconds and lands in 2001.
        QTest::newRow("10^12 is seconds") << QByteArray("1000000000000") << "33658-09-27T01:46:40.000000Z";
        QTest::newRow("10^12 + 1 is milliseconds") << QByteArray("1000000000001") << "2001-09-09T01:46:40.001000Z";
        QTest::newRow("largest milliseconds") << QByteArray("8640000000000000") << "275760-09-13T00:00:00.000000Z";
        // The parser keeps 1714557600.0 as a floating-point number, so it does not count from the
        // epoch despite its whole value, and its text form is no ISO date.
        QTest::newRow("integer-valued fraction") << QByteArray("1714557600.0") << "<none>";
        QTest::newRow("fraction") << QByteArray("1.5") << "<none>";
        QTest::newRow("boolean") << QByteArray("true") << "<none>";
        QTest::newRow("object") << QByteArray("{}") << "<none>";
        QTest::newRow("Z") << QByteArray(R"("2024-05-01T10:00:00Z")") << "2024-05-01T10:00:00.000000Z";
        // Without an offset the text is local: 12:00 in summer, two hours ahead, is 10:00 UTC.
        QTest::newRow("local summer time") << QByteArray(R"("2024-05-01T12:00:00")") << "2024-05-01T10:00:00.000000Z";
        QTest::newRow("not a date") << QByteArray(R"("tegnap")") << "<none>";
        // Quoted digits are text and are read as a date text, not as a count of seconds.
        QTest::newRow("digits only") << QByteArray(R"("1714557600")") << "<none>";
    }
    void parseDate() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(text(User::parseDate(parse(json))), expected);
    }

    // The same readings reached through a whole user object, where the choice between created_at
    // and createdAt comes first.
    void dateOfTheWireIsReadThroughFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("created_at integer")
            << QByteArray(R"({"created_at":1714557600})") << "2024-05-01T10:00:00.000000Z";
        QTest::newRow("createdAt alternative")
            << QByteArray(R"({"createdAt":"2024-05-01T10:00:00Z"})") << "2024-05-01T10:00:00.000000Z";
        QTest::newRow("null created_at falls back")
            << QByteArray(R"({"created_at":null,"createdAt":1714557600000})") << "2024-05-01T10:00:00.000000Z";
        // The fallback depends on the key being null or missing, not on the text being readable.
        // If createdAt were tried here, its 0 would give the epoch.
        QTest::newRow("unparsable text is no date") << QByteArray(R"({"created_at":"x","createdAt":0})") << "<none>";
        // A value that is no date leaves the field unset, whereas an integer outside the range
        // throws.
        QTest::newRow("fraction is no date") << QByteArray(R"({"created_at":1714557600.5})") << "<none>";
    }
    void dateOfTheWireIsReadThroughFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(text(User::fromJson(parse(json)).createdAt()), expected);
    }

    // Both texts start from the name, or from the e-mail when the name is empty. The initials also
    // drop white space and switch to capitals, while the display name stays as it was given.
    void initialsAndDisplayName_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("two words") << "alpha beta"
                                   << "z@b.hu"
                                   << "AB"
                                   << "alpha beta";
        // The initials come from the first and the last word, so beta is passed over.
        QTest::newRow("three words") << "alpha beta gamma"
                                     << "z@b.hu"
                                     << "AG"
                                     << "alpha beta gamma";
        // A single word gives its first two letters; with just one letter there is just one
        // initial.
        QTest::newRow("one word") << "alpha"
                                  << "z@b.hu"
                                  << "AL"
                                  << "alpha";
        QTest::newRow("one letter") << "x"
                                    << "z@b.hu"
                                    << "X"
                                    << "x";
        QTest::newRow("e-mail when no name") << ""
                                             << "ka@b.hu"
                                             << "KA"
                                             << "ka@b.hu";
        // Three blanks are not an empty name, so the e-mail is not used. They hold no word either,
        // which leaves the question mark.
        QTest::newRow("blank name: no e-mail fallback") << "   "
                                                        << "ka@b.hu"
                                                        << "?"
                                                        << "   ";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << "?"
                                        << "";
        QTest::newRow("blank e-mail") << ""
                                      << " \t "
                                      << "?"
                                      << " \t ";
        // Tabs and line breaks separate words like blanks do, and a run of them counts as one
        // break. The display name is not trimmed.
        QTest::newRow("runs of white space") << "  alpha \t\n beta  "
                                             << ""
                                             << "AB"
                                             << "  alpha \t\n beta  ";
        QTest::newRow("accented letters") << "éva ödön"
                                          << ""
                                          << "ÉÖ"
                                          << "éva ödön";
        QTest::newRow("accented single word") << "őrség"
                                              << ""
                                              << "ŐR"
                                              << "őrség";
        QTest::newRow("already upper") << "Kiss Anna"
                                       << ""
                                       << "KA"
                                       << "Kiss Anna";
        // A letter outside the BMP is one character, never half of one.
        QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9D\x92\x9C"
                                                              "lpha")
                                         << ""
                                         << QString::fromUtf8("\xF0\x9D\x92\x9C"
                                                              "L")
                                         << QString::fromUtf8("\xF0\x9D\x92\x9C"
                                                              "lpha");
    }
    void initialsAndDisplayName() {
        QFETCH(QString, fullName);
        QFETCH(QString, email);
        QFETCH(QString, initials);
        QFETCH(QString, displayName);
        const User user("1", fullName, email);
        QCOMPARE(user.initials(), initials);
        QCOMPARE(user.displayName(), displayName);
    }

    void copyWithChangesOnlyTwoFactor() {
        // The date has 7 microseconds so that a copy that rounded to milliseconds would show.
        const User user("9", "Kiss Anna", "anna@example.hu", QString("cdn.example.hu/a.png"), false,
                        utc(2024, 5, 1, 10, 0, 0, 7));
        const User on = user.copyWith(true);
        QVERIFY(on.twoFactorEnabled());
        QVERIFY(!user.twoFactorEnabled());
        // Switching the flag there and back has to give an equal user, which covers the fields the
        // comparisons below do not name.
        QVERIFY(on.copyWith(false) == user);
        QCOMPARE(on.id(), user.id());
        QCOMPARE(on.fullName(), user.fullName());
        QCOMPARE(on.email(), user.email());
        QCOMPARE(on.avatarUrl(), user.avatarUrl());
        QCOMPARE(text(on.createdAt()), text(user.createdAt()));
    }
};

// The main function made here creates a QCoreApplication, so no display is needed. As the Q_OBJECT
// class lives in a .cpp file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(UserTest)
#include "tst_user.moc"
