/*
 * Checks form fields and returns the message to show, or no value when the input is acceptable.
 * Emptiness is tested first where it has its own message.
 */
#include "core/utils/validators.h"

const QRegularExpression &Validators::emailRegex() {
    // No UseUnicodePropertiesOption: it would let \w match accented letters.
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w.\-+]+@([\w\-]+\.)+[\w\-]{2,}$)"));
    return pattern;
}

std::optional<QString> Validators::email(const QString &value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return QStringLiteral("Add meg az email címed.");
    if (!emailRegex().match(text).hasMatch()) return QStringLiteral("Érvénytelen email cím.");
    return std::nullopt;
}

std::optional<QString> Validators::password(const QString &value) {
    if (value.isEmpty()) return QStringLiteral("Add meg a jelszót.");
    // Counted in characters, so a letter outside the BMP counts once.
    if (value.toUcs4().size() < 8) return QStringLiteral("Legalább 8 karakter szükséges.");
    return std::nullopt;
}

std::optional<QString> Validators::confirmPassword(const QString &value, const QString &original) {
    // Two empty texts match here; password() is what refuses an empty one.
    if (value == original) return std::nullopt;
    return QStringLiteral("A két jelszó nem egyezik.");
}

std::optional<QString> Validators::requiredField(const QString &value) {
    // Blanks alone count as empty, unlike in password().
    if (value.trimmed().isEmpty()) return QStringLiteral("A név kötelező.");
    return std::nullopt;
}
