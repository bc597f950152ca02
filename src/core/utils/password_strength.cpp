/*
 * Rates a password by its estimated entropy and maps the bits to a step with a Hungarian label.
 * The words from personalWords are meant to be passed as `penalised` to estimate, which hands them
 * to zxcvbn ahead of the built-in Hungarian list. Order matters throughout, because a word's place
 * in the dictionary affects its rating.
 */
#include "core/utils/password_strength.h"

#include <QByteArray>
#include <QRegularExpression>

#include <zxcvbn.h>

#include <cmath>
#include <vector>

namespace {

// The estimator's own lists are English: these are the Hungarian words that
// people here build passwords from most, plus the service's own name.
const QStringList &commonWords() {
    // These words do not pass through addWord, so accented and plain spellings are both listed by
    // hand.
    static const QStringList words{
        QStringLiteral("jelszó"),   QStringLiteral("jelszo"),       QStringLiteral("titok"),
        QStringLiteral("titkos"),   QStringLiteral("szeretlek"),    QStringLiteral("szerelem"),
        QStringLiteral("magyar"),   QStringLiteral("magyarország"), QStringLiteral("magyarorszag"),
        QStringLiteral("budapest"), QStringLiteral("kutya"),        QStringLiteral("cica"),
        QStringLiteral("macska"),   QStringLiteral("veltrin"),      QStringLiteral("veltrincrm")};
    return words;
}

QString withoutAccents(const QString &word) {
    // Decomposition splits "ó" into "o" and a combining mark, and the loop drops the mark:
    // "jelszó" becomes "jelszo".
    const QString decomposed = word.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out;
}

void addWord(QStringList &words, const QString &word) {
    // Skips initials and other fragments of one or two characters, then adds the word as typed and
    // without accents. A repeated form keeps its first, better place.
    if (word.size() < 3) return;
    for (const QString &form : {word, withoutAccents(word)})
        if (!words.contains(form)) words.append(form);
}

} // namespace

QStringList PasswordStrength::personalWords(const QString &email, const QString &fullName) {
    static const QRegularExpression nameSeparators(QStringLiteral("[\\s\\-']+"));
    static const QRegularExpression localSeparators(QStringLiteral("[._+\\-0-9]+"));
    const QString name = fullName.trimmed().toLower();
    const QString address = email.trimmed().toLower();
    // Text without an @ is treated as a local part as a whole.
    const qsizetype at = address.lastIndexOf(u'@');
    const QString local = at >= 0 ? address.left(at) : address;

    // The estimator rates a known word by its place in the list: the parts
    // people build passwords from come first, the whole texts after them.
    QStringList words;
    for (const QString &part : name.split(nameSeparators, Qt::SkipEmptyParts)) addWord(words, part);
    // Digits separate too: "info.pest24" yields "info" and "pest" here, and the whole text is
    // added further down.
    for (const QString &part : local.split(localSeparators, Qt::SkipEmptyParts)) addWord(words, part);
    addWord(words, name);
    addWord(words, local);
    addWord(words, address);
    return words;
}

double PasswordStrength::entropyBits(const QString &password, const QStringList &penalised) {
    // Owns the UTF-8 bytes that the dictionary's pointers refer to, so it must stay alive and
    // unchanged until the match returns.
    std::vector<QByteArray> encoded;
    encoded.reserve(penalised.size() + commonWords().size());
    for (const QString &word : penalised) encoded.push_back(word.toUtf8());
    for (const QString &word : commonWords()) encoded.push_back(word.toUtf8());
    std::vector<const char *> dictionary;
    dictionary.reserve(encoded.size() + 1);
    for (const QByteArray &word : encoded) dictionary.push_back(word.constData());
    // zxcvbn takes no count; the null pointer ends the list.
    dictionary.push_back(nullptr);
    const QByteArray text = password.toUtf8();
    return ZxcvbnMatch(text.constData(), dictionary.data(), nullptr);
}

PasswordStrength::Step PasswordStrength::stepForBits(double bits) {
    // log2 of 10^6, 10^8 and 10^10 guesses
    static const double veryWeakBelow = 6 * std::log2(10.0);
    // The limits are about 19.9, 26.6 and 33.2 bits. Each belongs to the step above it: 26 bits is
    // Weak, 27 is Medium.
    static const double weakBelow = 8 * std::log2(10.0);
    static const double mediumBelow = 10 * std::log2(10.0);
    if (bits < veryWeakBelow) return VeryWeak;
    if (bits < weakBelow) return Weak;
    if (bits < mediumBelow) return Medium;
    return Strong;
}

PasswordStrength::Step PasswordStrength::estimate(const QString &password, const QStringList &penalised) {
    // An empty password gets its own step, whose label is empty, rather than VeryWeak.
    if (password.isEmpty()) return None;
    return stepForBits(entropyBits(password, penalised));
}

QString PasswordStrength::label(Step step) {
    switch (step) {
    case VeryWeak: return QStringLiteral("Nagyon gyenge");
    case Weak: return QStringLiteral("Gyenge");
    case Medium: return QStringLiteral("Közepes");
    case Strong: return QStringLiteral("Erős");
    case None: break;
    }
    return {};
}
