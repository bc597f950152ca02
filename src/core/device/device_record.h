/*
 * Keeps text pairs in a list rather than a map, so they stay in the order they were added; lookups
 * by key walk the list from the front.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The device record: platform, model, os_version, app_version, device_id, in
// this order. Empty only when start-up fell back.
class DeviceRecord {
public:
    DeviceRecord() = default;
    // Taken as given: a key listed twice stays twice, and lookups find the first.
    DeviceRecord(std::initializer_list<QPair<QString, QString>> entries) : m_entries(entries) {}

    // Replaces the value in place, so a known key keeps its position.
    void set(const QString &key, const QString &value) {
        for (auto &e : m_entries)
            if (e.first == key) {
                e.second = value;
                return;
            }
        m_entries.append({key, value});
    }
    bool contains(const QString &key) const {
        for (const auto &e : m_entries)
            if (e.first == key) return true;
        return false;
    }
    QString value(const QString &key, const QString &fallback = QString()) const {
        for (const auto &e : m_entries)
            if (e.first == key) return e.second;
        return fallback;
    }
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList keys() const {
        QStringList k;
        for (const auto &e : m_entries) k << e.first;
        return k;
    }
    // Order counts: the same pairs in another sequence compare unequal.
    bool operator==(const DeviceRecord &) const = default;

private:
    QList<QPair<QString, QString>> m_entries;
};
