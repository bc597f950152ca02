/*
 * Table-driven tests of the password estimator: each _data slot fills a table, and the slot named
 * like it runs once per row. The steps table sends a password through the whole chain, from
 * address and name to personal words to a step. The other tables look at single links, namely the
 * limits in bits, the label texts and the word list, so a failing row in steps can be narrowed
 * down. Rows share no state, and the expected steps are exact: a password rated too high fails
 * just like one rated too low.
 */
#include "core/utils/password_strength.h"

#include <QtTest>

#include <cmath>

using Step = PasswordStrength::Step;
// The macro specialises a template under the enum's full name, so it has to stand at global scope
// and ahead of the first addColumn<Step>.
Q_DECLARE_METATYPE(PasswordStrength::Step)

class PasswordStrengthTest : public QObject {
    Q_OBJECT

private slots:
    void steps_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<Step>("step");
        // The person behind most rows. The name carries an accent and the address does not, so
        // both spellings of Kovács have to be recognised.
        const QString email = QStringLiteral("anna.kovacs@example.com");
        const QString name = QStringLiteral("Kovács Anna");

        // None is kept for the empty text. stepForBits(0.0) gives VeryWeak further down, so
        // estimate cannot get None from a bit count of zero.
        QTest::newRow("empty shows nothing") << "" << email << name << Step::None;
        QTest::newRow("one character is already rated") << "a" << email << name << Step::VeryWeak;

        // common passwords, whoever types them
        QTest::newRow("password") << "password"
                                  << ""
                                  << "" << Step::VeryWeak;
        QTest::newRow("digits in a row") << "12345678"
                                         << ""
                                         << "" << Step::VeryWeak;
        QTest::newRow("one letter repeated") << "aaaaaaaaaaaa"
                                             << ""
                                             << "" << Step::VeryWeak;
        // Expected one step above the rows around it: the table pins exact steps, not merely a
        // poor rating.
        QTest::newRow("keyboard row") << "qwertzuiop"
                                      << ""
                                      << "" << Step::Weak;
        QTest::newRow("Hungarian word for password") << "jelszo123"
                                                     << ""
                                                     << "" << Step::VeryWeak;
        // A capital, an accent and a year together must not lift the word out of the lowest step.
        QTest::newRow("Hungarian word, accented") << "Jelszó2024"
                                                  << ""
                                                  << "" << Step::VeryWeak;
        // Address and name are empty here, so the low rating cannot come from the personal words.
        QTest::newRow("the service's name") << "Veltrin2024"
                                            << ""
                                            << "" << Step::VeryWeak;

        // the person's own name and address
        QTest::newRow("name without accents, a year") << "KovacsAnna2024!" << email << name << Step::VeryWeak;
        // Both names in lower case and run together, without the blank that the full name has.
        QTest::newRow("name with accents") << "kovácsanna" << email << name << Step::VeryWeak;
        QTest::newRow("first name and a year") << "Anna1990" << email << name << Step::VeryWeak;
        QTest::newRow("local part of the address") << "anna.kovacs" << email << name << Step::VeryWeak;
        // With 23 characters this is long, yet it must stay in the lowest step because it is the
        // user's own address.
        QTest::newRow("the whole address") << "anna.kovacs@example.com" << email << name << Step::VeryWeak;
        // the same passwords for somebody else
        QTest::newRow("name of another person") << "KovacsAnna2024!"
                                                << "bela@example.com"
                                                << "Nagy Béla" << Step::Medium;
        // Read with the earlier row for the same password: without matching personal words it
        // rises from VeryWeak to Weak, and KovacsAnna2024! from VeryWeak to Medium.
        QTest::newRow("address of another person") << "anna.kovacs"
                                                   << "bela@example.com"
                                                   << "Nagy Béla" << Step::Weak;

        // long random texts
        QTest::newRow("four random words") << "hajnali kávé piros esernyő" << email << name << Step::Strong;
        // Only lower-case letters and blanks, yet Strong: a mix of character classes is not
        // demanded.
        QTest::newRow("random phrase in English") << "correct horse battery staple" << email << name << Step::Strong;
        QTest::newRow("sixteen random characters") << "xK9#mQ2vLp7!rT4z" << email << name << Step::Strong;
    }
    // The words come from personalWords, not from a list written by hand, so a change in either
    // function shows up here.
    void steps() {
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(QString, fullName);
        QFETCH(Step, step);
        const Step actual = PasswordStrength::estimate(password, PasswordStrength::personalWords(email, fullName));
        // The message adds the bits because the step alone does not tell how close a row was: 19.5
        // bits where Weak is expected just misses the limit of 19.93.
        QVERIFY2(actual == step, qPrintable(QStringLiteral("step %1 (%2 bits), expected %3")
                                                .arg(int(actual))
                                                .arg(PasswordStrength::entropyBits(
                                                    password, PasswordStrength::personalWords(email, fullName)))
                                                .arg(int(step))));
    }

    // The limits are the estimator's own score limits of 10^6, 10^8 and 10^10 guesses.
    void stepLimits_data() {
        QTest::addColumn<double>("bits");
        QTest::addColumn<Step>("step");
        // Bits are the base-2 logarithm of the guesses, so 10^6 guesses are 6 * 3.3219 = 19.93
        // bits, 10^8 are 26.58 and 10^10 are 33.22.
        const double million = 6 * std::log2(10.0);
        const double hundredMillion = 8 * std::log2(10.0);
        const double tenBillion = 10 * std::log2(10.0);
        QTest::newRow("nothing to guess") << 0.0 << Step::VeryWeak;
        QTest::newRow("just under 10^6") << million - 0.01 << Step::VeryWeak;
        // A limit belongs to the step above it. The value is exactly 6 * log2(10), so the
        // comparison has to be inclusive and the estimator's limit may not lie even a rounding
        // error higher.
        QTest::newRow("10^6") << million << Step::Weak;
        QTest::newRow("just under 10^8") << hundredMillion - 0.01 << Step::Weak;
        QTest::newRow("10^8") << hundredMillion << Step::Medium;
        QTest::newRow("just under 10^10") << tenBillion - 0.01 << Step::Medium;
        QTest::newRow("10^10") << tenBillion << Step::Strong;
        QTest::newRow("far above") << 300.0 << Step::Strong;
    }
    void stepLimits() {
        QFETCH(double, bits);
        QFETCH(Step, step);
        QCOMPARE(PasswordStrength::stepForBits(bits), step);
    }

    void labels_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("label");
        // None has a label too, the empty text.
        QTest::newRow("none") << Step::None << "";
        QTest::newRow("very weak") << Step::VeryWeak << "Nagyon gyenge";
        QTest::newRow("weak") << Step::Weak << "Gyenge";
        QTest::newRow("medium") << Step::Medium << "Közepes";
        QTest::newRow("strong") << Step::Strong << "Erős";
    }
    void labels() {
        QFETCH(Step, step);
        QFETCH(QString, label);
        QCOMPARE(PasswordStrength::label(step), label);
    }

    // The columns has and hasNot are tested for membership, so additional words or another order
    // do not fail a row.
    void personalWords_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("hasNot");
        // Blanks at the ends go and letters become lower case. The local part then splits at the
        // dot and the plus into anna, kovacs and crm, and the name is kept whole and in words,
        // with and without accents. The domain must not become a word of its own.
        QTest::newRow("address and name") << " Anna.Kovacs+crm@Example.com "
                                          << "  Kovács Anna " << QStringList{"anna.kovacs+crm@example.com",
                                                                             "anna.kovacs+crm",
                                                                             "anna",
                                                                             "kovacs",
                                                                             "crm",
                                                                             "kovács anna",
                                                                             "kovacs anna",
                                                                             "kovács"}
                                          << QStringList{"Anna", "example", "example.com", " kovács anna"};
        // Hyphen and blank both split a name. Words of one or two letters (b, ho, ő) are left out
        // while éva with three stays, yet the short ones remain inside the whole name.
        QTest::newRow("double-barrelled name, short parts left out")
            << "b.ho@example.com"
            << "Szabó-Kiss Ő Éva"
            << QStringList{"szabó-kiss ő éva", "szabo-kiss o eva", "szabó", "szabo", "kiss", "éva", "eva"}
            << QStringList{"b", "ho", "ő", "o"};
        // A name of blanks must not leave an empty string in the list.
        QTest::newRow("nothing known") << ""
                                       << "   " << QStringList{} << QStringList{""};
    }
    void personalWords() {
        QFETCH(QString, email);
        QFETCH(QString, fullName);
        QFETCH(QStringList, has);
        QFETCH(QStringList, hasNot);
        const QStringList words = PasswordStrength::personalWords(email, fullName);
        for (const QString &word : has)
            QVERIFY2(words.contains(word), qPrintable(word + " missing: " + words.join('|')));
        for (const QString &word : hasNot) QVERIFY2(!words.contains(word), qPrintable(word + " present"));
        // With an empty has the first loop checks nothing, so this line makes the row demand an
        // empty list.
        if (has.isEmpty()) QVERIFY(words.isEmpty());
    }
};

// No application object is created, so the functions tested here must work without an event loop.
QTEST_APPLESS_MAIN(PasswordStrengthTest)
#include "tst_password_strength.moc"
