/*
 * Table tests of the form validators, which return an optional message: nothing means the value is
 * accepted, a text is the error to show. The rows share one table whose check column names the
 * validator, and a single slot calls the matching function and compares its result with the exact
 * Hungarian text. The last test pins the email pattern and two of its options, because the rows on
 * accents, digits and upper case depend on them.
 */
#include "core/utils/validators.h"

#include <QtTest>

namespace {
// Stands for "accepted" in the table. As a visible text it cannot be confused with an empty
// message, and a failed comparison prints readably.
const QString kNone = QStringLiteral("<none>");
QString show(const std::optional<QString> &message) { return message.value_or(kNone); }
} // namespace

class ValidatorsTest : public QObject {
    Q_OBJECT

private slots:
    // One table for the four validators. A row gives the validator's name, its input and the
    // expected message, with kNone for an accepted value.
    void checks_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("other"); // confirmPassword only: the text it must equal
        QTest::addColumn<QString>("expected");

        // Nothing entered and wrongly entered are told apart by two messages, so the test for
        // emptiness has to come before the pattern.
        const QString emptyEmail = QStringLiteral("Add meg az email címed.");
        const QString badEmail = QStringLiteral("Érvénytelen email cím.");
        // A null QString, unlike the empty one in the next row; both count as nothing entered.
        QTest::newRow("email: absent") << "email" << QString() << "" << emptyEmail;
        QTest::newRow("email: empty") << "email"
                                      << ""
                                      << "" << emptyEmail;
        // Blanks alone count as nothing entered, so trimming has to come before the test for
        // emptiness.
        QTest::newRow("email: blanks") << "email"
                                       << " \t "
                                       << "" << emptyEmail;
        QTest::newRow("email: plain") << "email"
                                      << "anna@example.hu"
                                      << "" << kNone;
        // The pattern itself admits no blanks, so this passes only because the ends are trimmed
        // before matching.
        QTest::newRow("email: blanks around") << "email"
                                              << "  anna@example.hu \n"
                                              << "" << kNone;
        // kiss.anna+crm fits the class before the at sign, "mail." and "example." are two rounds
        // of the label group, and "hu" is the last label.
        QTest::newRow("email: plus and dots in local part") << "email"
                                                            << "kiss.anna+crm@mail.example.hu"
                                                            << "" << kNone;
        // The label "my-host_1." fits in one round of the group: \w brings the underscore and the
        // digit, the hyphen is listed separately.
        QTest::newRow("email: hyphen and underscore") << "email"
                                                      << "a_b-c@my-host_1.co"
                                                      << "" << kNone;
        // Two characters are the least that {2,} accepts; the next row has one and fails.
        QTest::newRow("email: two-letter last label") << "email"
                                                      << "a@b.hu"
                                                      << "" << kNone;
        QTest::newRow("email: one-letter last label") << "email"
                                                      << "a@b.h"
                                                      << "" << badEmail;
        // The label group ends in a dot and needs at least one round, which a bare host name
        // cannot give.
        QTest::newRow("email: no dot in domain") << "email"
                                                 << "a@localhost"
                                                 << "" << badEmail;
        QTest::newRow("email: no at sign") << "email"
                                           << "anna.example.hu"
                                           << "" << badEmail;
        // The at sign is in neither character class, so it can occur just once.
        QTest::newRow("email: two at signs") << "email"
                                             << "a@b@c.hu"
                                             << "" << badEmail;
        QTest::newRow("email: empty local part") << "email"
                                                 << "@example.hu"
                                                 << "" << badEmail;
        // A label needs at least one character ahead of its dot, so the domain cannot begin with
        // one.
        QTest::newRow("email: empty label") << "email"
                                            << "a@.example.hu"
                                            << "" << badEmail;
        // Trimming touches the ends only; a blank in the middle stays and fails the pattern.
        QTest::newRow("email: blank inside") << "email"
                                             << "an na@example.hu"
                                             << "" << badEmail;
        // Without the Unicode option \w covers ASCII letters, digits and the underscore, so é
        // fails here and in the domain rows below.
        QTest::newRow("email: accented local part") << "email"
                                                    << "éva@example.hu"
                                                    << "" << badEmail;
        QTest::newRow("email: accented domain") << "email"
                                                << "eva@példa.hu"
                                                << "" << badEmail;
        QTest::newRow("email: accented last label") << "email"
                                                    << "eva@pelda.hú"
                                                    << "" << badEmail;
        // Two digits outside ASCII, written as UTF-8 bytes. The label is long enough and is
        // refused only because \w takes ASCII digits.
        QTest::newRow("email: non-ASCII digit")
            << "email" << QString::fromUtf8("a@b.\xd9\xa1\xd9\xa2") << "" << badEmail;
        // \w contains both cases, so upper case passes without a case-insensitive option.
        QTest::newRow("email: upper case") << "email"
                                           << "Anna@Example.HU"
                                           << "" << kNone;
        // Each half would pass by itself. The text has to match as a whole, and a line break fits
        // no part of the pattern.
        QTest::newRow("email: line break inside") << "email"
                                                  << "a@b.hu\nc@d.hu"
                                                  << "" << badEmail;

        const QString emptyPassword = QStringLiteral("Add meg a jelszót.");
        // The limit is inclusive: seven characters get this message, eight pass, and an empty text
        // gets the other message instead.
        const QString shortPassword = QStringLiteral("Legalább 8 karakter szükséges.");
        QTest::newRow("password: absent") << "password" << QString() << "" << emptyPassword;
        QTest::newRow("password: empty") << "password"
                                         << ""
                                         << "" << emptyPassword;
        QTest::newRow("password: seven") << "password"
                                         << "abcdefg"
                                         << "" << shortPassword;
        QTest::newRow("password: eight") << "password"
                                         << "abcdefgh"
                                         << "" << kNone;
        // Blanks are ordinary characters in a password, whereas the email and name checks take a
        // text of blanks as nothing entered.
        QTest::newRow("password: eight blanks") << "password"
                                                << "        "
                                                << "" << kNone;
        // The length message, not the one for a missing password: emptiness is judged on the
        // untrimmed text.
        QTest::newRow("password: one blank") << "password"
                                             << " "
                                             << "" << shortPassword;
        // Seven characters but ten bytes in UTF-8, since á, í and ű take two each; counting bytes
        // would let it pass.
        QTest::newRow("password: seven accented") << "password"
                                                  << "árvíztű"
                                                  << "" << shortPassword;
        // Two blanks, four letters and two blanks make eight. Trimmed, it would be four characters
        // and too short.
        QTest::newRow("password: not trimmed") << "password"
                                               << "  abcd  "
                                               << "" << kNone;
        // Four letters outside the BMP are eight UTF-16 units but four characters.
        QTest::newRow("password: counted in characters")
            << "password" << QString::fromUtf8("\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C") << ""
            << shortPassword;

        const QString mismatch = QStringLiteral("A két jelszó nem egyezik.");
        QTest::newRow("confirm: equal") << "confirmPassword"
                                        << "Titok123!"
                                        << "Titok123!" << kNone;
        // Two empty texts are equal, so there is no message here; the missing password is reported
        // by the password check.
        QTest::newRow("confirm: both empty") << "confirmPassword"
                                             << ""
                                             << "" << kNone;
        // The comparison is exact: neither blanks at the end nor, in the next row, upper and lower
        // case are evened out.
        QTest::newRow("confirm: trailing blank") << "confirmPassword"
                                                 << "Titok123! "
                                                 << "Titok123!" << mismatch;
        QTest::newRow("confirm: case") << "confirmPassword"
                                       << "titok123!"
                                       << "Titok123!" << mismatch;
        QTest::newRow("confirm: empty against text") << "confirmPassword"
                                                     << ""
                                                     << "Titok123!" << mismatch;

        // The message speaks of a name, so requiredField in this form suits name fields only.
        const QString noName = QStringLiteral("A név kötelező.");
        QTest::newRow("name: absent") << "requiredField" << QString() << "" << noName;
        QTest::newRow("name: blanks") << "requiredField"
                                      << "  \t"
                                      << "" << noName;
        // Blanks around the text do not matter as long as something is left after trimming.
        QTest::newRow("name: present") << "requiredField"
                                       << " Kiss Anna "
                                       << "" << kNone;
        QTest::newRow("name: one letter") << "requiredField"
                                          << "x"
                                          << "" << kNone;
    }
    void checks() {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QString, other);
        QFETCH(QString, expected);
        // Stays empty until a branch sets it. A misspelt check name would otherwise look like an
        // accepted value, hence the QFAIL in the last branch.
        std::optional<QString> result;
        if (check == "email")
            result = Validators::email(value);
        else if (check == "password")
            result = Validators::password(value);
        else if (check == "confirmPassword")
            result = Validators::confirmPassword(value, other);
        else if (check == "requiredField")
            result = Validators::requiredField(value);
        else
            QFAIL("unknown check");
        QCOMPARE(show(result), expected);
    }

    // Compares the pattern character by character, so any change to it has to be made here as well
    // and thought through against the rows above.
    void emailPatternIsTheWrittenOne() {
        QCOMPARE(Validators::emailRegex().pattern(), QStringLiteral(R"(^[\w.\-+]+@([\w\-]+\.)+[\w\-]{2,}$)"));
        // With this option \w would also match é and digits of other scripts, and the rows that
        // refuse them would fail.
        QVERIFY(!(Validators::emailRegex().patternOptions() & QRegularExpression::UseUnicodePropertiesOption));
        QVERIFY(!(Validators::emailRegex().patternOptions() & QRegularExpression::CaseInsensitiveOption));
        // An invalid expression matches nothing, so it would refuse even correct addresses.
        QVERIFY(Validators::emailRegex().isValid());
    }
};

QTEST_GUILESS_MAIN(ValidatorsTest)
#include "tst_validators.moc"
