/*
 * Reads a User from JSON, writes it back, and derives the texts that stand for the person on
 * screen. fromJson looks each member up through firstPresent, which is given the accepted
 * spellings of a key, and checks or converts its value before the constructor runs, so a
 * JsonTypeError leaves no half-filled object. toJson writes each member under one of the keys that
 * fromJson looks up.
 */
#include "features/auth/data/models/user.h"

#include "core/utils/json_keys.h"

#include <QStringList>

#include <initializer_list>

using json_keys::firstPresent;
using json_keys::textForm;
using nlohmann::ordered_json;

namespace {

[[noreturn]] void typeError(const char *key, const char *expected) {
    throw JsonTypeError(std::string("A felhasználó \"") + key + "\" mezője nem " + expected + ".");
}

QString requireText(const ordered_json *value, const char *key) {
    // A null pointer stands for a key that was not found: a missing text reads as empty, and only
    // a present value of another type is an error.
    if (!value) return QString();
    if (!value->is_string()) typeError(key, "szöveg");
    return QString::fromStdString(value->get<std::string>());
}

// First `count` code points of `text` (a surrogate pair is never split).
QString leadingCharacters(const QString &text, int count) {
    // `end` counts UTF-16 units and `taken` counts characters: for an emoji followed by "ab" and a
    // count of 2, `end` goes 0, 2, 3. An unpaired surrogate counts as one character.
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        if (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate())
            end += 2;
        else
            end += 1;
    }
    return text.left(end);
}

// Runs of white space leave no empty pieces: "Kiss  Anna" with two blanks gives "Kiss" and "Anna".
QStringList splitAtWhiteSpace(const QString &text) {
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty()) pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no white space after it to push it out of the loop.
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

} // namespace

User::User(QString id, QString fullName, QString email, std::optional<QString> avatarUrl, bool twoFactorEnabled,
           std::optional<TimePoint> createdAt)
    : m_id(std::move(id)),
      m_fullName(std::move(fullName)),
      m_email(std::move(email)),
      m_avatarUrl(std::move(avatarUrl)),
      m_twoFactorEnabled(twoFactorEnabled),
      m_createdAt(createdAt) {}

User User::fromJson(const ordered_json &json) {
    if (!json.is_object()) throw JsonTypeError("A felhasználó nem JSON objektum.");

    const QString email = requireText(firstPresent(json, {"email"}), "email");
    const ordered_json *idValue = firstPresent(json, {"id"});
    // The id goes through textForm instead of requireText, so it is not held to a JSON string
    // here; without an id the email takes its place.
    const QString id = idValue ? textForm(*idValue) : email;
    const QString fullName = requireText(firstPresent(json, {"full_name", "name"}), "full_name");

    std::optional<QString> avatarUrl;
    if (const ordered_json *v = firstPresent(json, {"avatarUrl", "avatar_url"}))
        avatarUrl = requireText(v, "avatarUrl");

    bool twoFactor = false;
    if (const ordered_json *v = firstPresent(json, {"two_factor_enabled", "twoFactorEnabled"})) {
        if (!v->is_boolean()) typeError("two_factor_enabled", "logikai érték");
        twoFactor = v->get<bool>();
    }

    const ordered_json *dateValue = firstPresent(json, {"created_at", "createdAt"});
    const std::optional<TimePoint> createdAt = dateValue ? parseDate(*dateValue) : std::nullopt;

    return User(id, fullName, email, avatarUrl, twoFactor, createdAt);
}

ordered_json User::toJson() const {
    ordered_json json = ordered_json::object();
    json["id"] = m_id.toStdString();
    json["full_name"] = m_fullName.toStdString();
    json["email"] = m_email.toStdString();
    json["avatarUrl"] = m_avatarUrl ? ordered_json(m_avatarUrl->toStdString()) : ordered_json(nullptr);
    json["two_factor_enabled"] = m_twoFactorEnabled;
    // An absent date or avatar is written as null, so the object has the same six keys for every
    // user.
    json["created_at"] =
        m_createdAt ? ordered_json(iso_date::formatLocal(*m_createdAt).toStdString()) : ordered_json(nullptr);
    return json;
}

User User::copyWith(bool twoFactorEnabled) const {
    User copy = *this;
    copy.m_twoFactorEnabled = twoFactorEnabled;
    return copy;
}

QString User::initials() const {
    const QString source = (m_fullName.isEmpty() ? m_email : m_fullName).trimmed();
    if (source.isEmpty()) return QStringLiteral("?");
    const QStringList pieces = splitAtWhiteSpace(source);
    // The trimmed source is not empty here, so there is at least one piece. "anna" gives "AN";
    // "Kiss Anna Mária" gives "KM", the middle name being skipped.
    if (pieces.size() == 1) return leadingCharacters(pieces.first(), 2).toUpper();
    return (leadingCharacters(pieces.first(), 1) + leadingCharacters(pieces.last(), 1)).toUpper();
}

QString User::displayName() const { return m_fullName.isEmpty() ? m_email : m_fullName; }

std::optional<User::TimePoint> User::parseDate(const ordered_json &value) {
    if (value.is_null()) return std::nullopt;
    // A fractional number also takes this path and is parsed as text, not as an epoch value.
    if (!value.is_number_integer()) return iso_date::parse(textForm(value));
    // Signed and unsigned values are read apart so that one above the int64 range is not turned
    // negative before the range check.
    const std::optional<TimePoint> instant = value.is_number_unsigned()
                                                 ? iso_date::fromEpochNumber(value.get<std::uint64_t>())
                                                 : iso_date::fromEpochNumber(value.get<std::int64_t>());
    if (!instant) throw JsonTypeError("A dátum kívül esik az ábrázolható tartományon.");
    return instant;
}
