// The form validators on any text. Properties: the e-mail check agrees with a
// plain hand-written reading of the pattern (local part of letters, digits,
// "_.+-"; one "@"; two or more dot-separated labels of letters, digits, "_-",
// the last at least two long; ASCII letters only); blanks around a value never
// change any verdict; passwords are judged by their character count, untrimmed;
// the confirmation passes exactly for equal texts.

#include "core/utils/validators.h"
#include "fuzz_support.h"

namespace {

bool wordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool referenceEmail(const QString &text) {
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0) return false;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = text.at(i);
        if (!wordChar(c) && c != u'.' && c != u'-' && c != u'+') return false;
    }
    const QStringList labels = text.mid(at + 1).split(u'.');
    if (labels.size() < 2) return false;
    for (const QString &label : labels) {
        if (label.isEmpty()) return false;
        for (const QChar c : label)
            if (!wordChar(c) && c != u'-') return false;
    }
    return labels.last().size() >= 2;
}

qsizetype characters(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

void check(const QString &value, const QString &other) {
    const QString trimmed = value.trimmed();
    const auto email = Validators::email(value);
    if (trimmed.isEmpty())
        FUZZ_CHECK(email == QStringLiteral("Add meg az email címed."));
    else if (referenceEmail(trimmed))
        FUZZ_CHECK(!email);
    else
        FUZZ_CHECK(email == QStringLiteral("Érvénytelen email cím."));
    FUZZ_CHECK(Validators::email(QStringLiteral(" \t") + value + QStringLiteral("\n ")) == email);

    const auto password = Validators::password(value);
    if (value.isEmpty())
        FUZZ_CHECK(password == QStringLiteral("Add meg a jelszót."));
    else if (characters(value) < 8)
        FUZZ_CHECK(password == QStringLiteral("Legalább 8 karakter szükséges."));
    else
        FUZZ_CHECK(!password);

    FUZZ_CHECK(!Validators::confirmPassword(value, QString(value)));
    FUZZ_CHECK(Validators::confirmPassword(value, other).has_value() == (value != other));
    FUZZ_CHECK(Validators::confirmPassword(value, value + u' ').has_value());

    const auto name = Validators::requiredField(value);
    FUZZ_CHECK(name.has_value() == trimmed.isEmpty());
    FUZZ_CHECK(Validators::requiredField(u'\t' + value + u' ') == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The value up to a line break, then the text it is compared with.
    fuzz::Input in(data, size);
    const std::string first = in.line();
    const std::string second = in.rest();
    check(QString::fromUtf8(first.data(), qsizetype(first.size())),
          QString::fromUtf8(second.data(), qsizetype(second.size())));
    check(QString::fromLatin1(first.data(), qsizetype(first.size())),
          QString::fromLatin1(second.data(), qsizetype(second.size())));
    return 0;
}
