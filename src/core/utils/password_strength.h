#pragma once

#include <QString>
#include <QStringList>

// How hard a newly chosen password is to guess, in the four steps shown under
// the field. Only a hint while the person types: it never refuses a password
// (the validators and the backend decide).
class PasswordStrength {
public:
    // The numbers are what the meter shows (filled segments); None hides it.
    enum Step { None = 0, VeryWeak = 1, Weak = 2, Medium = 3, Strong = 4 };

    // The words a guesser tries first for this person: the address, its local
    // part, the name, the parts of both and their forms without accents, in
    // lower case. Parts shorter than three letters are left out.
    static QStringList personalWords(const QString &email, const QString &fullName);

    // The estimator's entropy in bits, with `penalised` (and a few Hungarian
    // words of common passwords) counted as known words.
    static double entropyBits(const QString &password, const QStringList &penalised = {});

    // None for an empty password, otherwise the step of entropyBits().
    static Step estimate(const QString &password, const QStringList &penalised = {});
    // The step for an entropy: the estimator's own score limits at 10^6, 10^8
    // and 10^10 guesses (below 10^6 is very weak).
    static Step stepForBits(double bits);

    // "Nagyon gyenge", "Gyenge", "Közepes", "Erős"; empty for None.
    static QString label(Step step);
};
