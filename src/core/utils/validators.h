#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// The checks every form runs on submit. Each gives no message when the value is
// acceptable, otherwise the text shown under the field. A null QString counts
// as an absent (empty) text.
class Validators {
public:
    // Matched against the whole trimmed text; \w is ASCII only (no Unicode mode).
    static const QRegularExpression &emailRegex();

    static std::optional<QString> email(const QString &value);
    // Not trimmed: a password of blanks is a password.
    static std::optional<QString> password(const QString &value);
    // Exact comparison, case and white space included.
    static std::optional<QString> confirmPassword(const QString &value, const QString &original);
    static std::optional<QString> requiredField(const QString &value);
};
