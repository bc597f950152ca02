#pragma once

#include "features/auth/data/models/user.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// One signed-in device of the account, as the backend lists it.
class ActiveSession {
public:
    using TimePoint = User::TimePoint;

    ActiveSession() = default;
    ActiveSession(QString id, QString deviceName, QString platform, QString ipAddress,
                  std::optional<TimePoint> lastSeen, bool isCurrent)
        : m_id(std::move(id)),
          m_deviceName(std::move(deviceName)),
          m_platform(std::move(platform)),
          m_ipAddress(std::move(ipAddress)),
          m_lastSeen(lastSeen),
          m_isCurrent(isCurrent) {}

    // Identifier for signing this session out; may be empty.
    const QString &id() const { return m_id; }
    // "Ismeretlen eszköz" when the backend says nothing.
    const QString &deviceName() const { return m_deviceName; }
    // Lower case; "unknown" when absent.
    const QString &platform() const { return m_platform; }
    // "—" when absent.
    const QString &ipAddress() const { return m_ipAddress; }
    // Absent when missing or unreadable.
    const std::optional<TimePoint> &lastSeen() const { return m_lastSeen; }
    bool isCurrent() const { return m_isCurrent; }

    static QString unknownDevice(); // "Ismeretlen eszköz"
    static QString unknownAddress(); // "—"

    // Tolerant reader: each field from the first of its keys that is present and
    // not null, in text form. Throws JsonTypeError when `current`/`is_current`
    // is present but not a boolean; the caller's whole list fails then.
    static ActiveSession fromJson(const nlohmann::ordered_json &object);
    // Whether fromJson reads `key`: a reader may pass over every other member.
    static bool readsMember(std::string_view key);

    bool operator==(const ActiveSession &other) const = default;

private:
    QString m_id;
    QString m_deviceName = unknownDevice();
    QString m_platform = QStringLiteral("unknown");
    QString m_ipAddress = unknownAddress();
    std::optional<TimePoint> m_lastSeen;
    bool m_isCurrent = false;
};

Q_DECLARE_METATYPE(ActiveSession)
