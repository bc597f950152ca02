#pragma once

#include "core/utils/iso_date.h"

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A member of the user object had a type the reader does not admit, or an
// integer date lies outside the representable range. Not an ApiException: the
// callers tell it apart from backend failures.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signed-in person's record, one JSON form for the wire and the keychain.
// Immutable: every change makes a new User.
class User {
public:
    using TimePoint = iso_date::Instant;

    User() = default;
    User(QString id, QString fullName, QString email, std::optional<QString> avatarUrl = std::nullopt,
         bool twoFactorEnabled = false, std::optional<TimePoint> createdAt = std::nullopt);

    const QString &id() const { return m_id; }
    const QString &fullName() const { return m_fullName; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    bool twoFactorEnabled() const { return m_twoFactorEnabled; }
    const std::optional<TimePoint> &createdAt() const { return m_createdAt; }

    // Throws JsonTypeError on a member of the wrong type; nothing partial.
    static User fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    User copyWith(bool twoFactorEnabled) const;

    // Avatar placeholder text: two letters in upper case, "?" when nothing is left.
    QString initials() const;
    // fullName, or email when the name is empty.
    QString displayName() const;

    // Integer seconds (up to 10^12) or milliseconds since the epoch, or an ISO-8601
    // text; anything else, or a text that does not parse, gives no date. An
    // integer outside the date range throws JsonTypeError.
    static std::optional<TimePoint> parseDate(const nlohmann::ordered_json &value);

    bool operator==(const User &other) const = default;

private:
    QString m_id;
    QString m_fullName;
    QString m_email;
    std::optional<QString> m_avatarUrl;
    bool m_twoFactorEnabled = false;
    std::optional<TimePoint> m_createdAt;
};

Q_DECLARE_METATYPE(User)
