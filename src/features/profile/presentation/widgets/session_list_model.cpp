#include "features/profile/presentation/widgets/session_list_model.h"

#include "features/profile/presentation/widgets/session_labels.h"

#include <QSet>

#include <algorithm>
#include <chrono>

namespace {

// A repeated id (the backend does not promise unique ones) gets its order number.
QString keyFor(const QString &id, int occurrence) {
    return occurrence == 0 ? id : id + QChar(0x1F) + QString::number(occurrence);
}

// Indices (into `values`) of one longest strictly increasing subsequence.
QList<int> longestIncreasing(const QList<int> &values) {
    QList<int> tails; // index of the smallest tail of each length
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](int index, int value) { return values[index] < value; });
        const int length = int(at - tails.begin());
        if (length > 0) previous[i] = tails[length - 1];
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<int> result(tails.size());
    for (int i = tails.isEmpty() ? -1 : tails.last(), k = int(tails.size()) - 1; i >= 0; i = previous[i], --k)
        result[k] = i;
    return result;
}

QList<int> changedRoles(const ActiveSession &a, const ActiveSession &b) {
    QList<int> roles;
    if (a.deviceName() != b.deviceName()) roles << SessionListModel::DeviceNameRole;
    if (a.platform() != b.platform()) roles << SessionListModel::PlatformRole << SessionListModel::IconRole;
    if (a.ipAddress() != b.ipAddress()) roles << SessionListModel::IpAddressRole;
    if (a.lastSeen() != b.lastSeen()) roles << SessionListModel::LastSeenRole;
    if (a.isCurrent() != b.isCurrent()) roles << SessionListModel::IsCurrentRole;
    return roles;
}

} // namespace

SessionListModel::SessionListModel(QObject *parent)
    : QAbstractListModel(parent), m_clock([] {
          return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
      }) {}

int SessionListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant SessionListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const ActiveSession &s = m_rows.at(index.row()).session;
    switch (role) {
    case IdRole: return s.id();
    case Qt::DisplayRole:
    case DeviceNameRole: return s.deviceName();
    case PlatformRole: return s.platform();
    case IconRole: return sessions::iconFor(s.platform());
    case IpAddressRole: return s.ipAddress();
    case LastSeenRole: return sessions::lastSeenLabel(s.lastSeen(), m_labelsAt);
    case IsCurrentRole: return s.isCurrent();
    default: return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{IdRole, "sessionId"},       {DeviceNameRole, "deviceName"}, {PlatformRole, "platform"},
            {IconRole, "icon"},          {IpAddressRole, "ipAddress"},   {LastSeenRole, "lastSeen"},
            {IsCurrentRole, "isCurrent"}};
}

int SessionListModel::rowOf(const QString &id) const { return m_rowOfKey.value(id, -1); }

bool SessionListModel::holds(const QList<ActiveSession> &sessions) const {
    if (sessions.size() != m_rows.size()) return false;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        if (!(m_rows[i].session == sessions[i])) return false;
    return true;
}

QList<ActiveSession> SessionListModel::sessions() const {
    QList<ActiveSession> result;
    result.reserve(m_rows.size());
    for (const Row &row : m_rows) result.append(row.session);
    return result;
}

QList<QString> SessionListModel::keysOf(const QList<ActiveSession> &sessions) {
    QList<QString> keys;
    keys.reserve(sessions.size());
    QSet<QString> used;
    used.reserve(sessions.size());
    // Usually every id is there once and is its own key.
    for (const ActiveSession &s : sessions) {
        if (used.contains(s.id())) break;
        used.insert(s.id());
        keys.append(s.id());
    }
    if (keys.size() == sessions.size()) return keys;

    keys.clear();
    used.clear();
    QHash<QString, int> next;
    next.reserve(sessions.size());
    for (const ActiveSession &s : sessions) {
        int &occurrence = next[s.id()];
        QString key = keyFor(s.id(), occurrence++);
        // an id that itself looks like a numbered repeat
        while (used.contains(key)) key = keyFor(s.id(), occurrence++);
        used.insert(key);
        keys.append(std::move(key));
    }
    return keys;
}

void SessionListModel::reindex() {
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    m_others = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rowOfKey.insert(m_rows[i].key, i);
        if (!m_rows[i].session.isCurrent()) ++m_others;
    }
}

void SessionListModel::finish(int oldCount, bool oldOthers) {
    reindex();
    if (count() != oldCount) emit countChanged();
    if (hasOthers() != oldOthers) emit hasOthersChanged();
}

void SessionListModel::reset(const QList<ActiveSession> &sessions) {
    const int oldCount = count();
    const bool oldOthers = hasOthers();
    const QList<QString> keys = keysOf(sessions);
    beginResetModel();
    m_labelsAt = m_clock();
    m_rows.clear();
    m_rows.reserve(sessions.size());
    for (int i = 0; i < sessions.size(); ++i) m_rows.append(Row{keys[i], sessions[i]});
    endResetModel();
    finish(oldCount, oldOthers);
}

void SessionListModel::update(const QList<ActiveSession> &sessions) {
    const int oldCount = count();
    const bool oldOthers = hasOthers();
    const QList<QString> keys = keysOf(sessions);
    QHash<QString, int> newIndex;
    newIndex.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) newIndex.insert(keys[i], i);

    // Rows that stay where they are: those still listed, in the longest run
    // that keeps the new order. Every other row leaves (a moved row comes back
    // at its new place below).
    QList<int> survivors, order;
    for (int r = 0; r < m_rows.size(); ++r) {
        const auto found = newIndex.constFind(m_rows[r].key);
        if (found == newIndex.constEnd()) continue;
        survivors.append(r);
        order.append(*found);
    }
    QList<bool> keep(m_rows.size(), false);
    for (int i : longestIncreasing(order)) keep[survivors[i]] = true;

    // A list that differs in many places is a different list: each run of
    // removed or inserted rows moves the rows behind it, and the view would
    // take every run on its own. Past a few dozen runs a reset costs less.
    int runs = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        if (!keep[r] && (r == 0 || keep[r - 1])) ++runs;
    bool previousKept = true;
    for (const QString &key : keys) {
        const int old = m_rowOfKey.value(key, -1);
        const bool kept = old >= 0 && keep[old];
        if (!kept && previousKept) ++runs;
        previousKept = kept;
    }
    if (runs > kMaxRuns) {
        reset(sessions);
        return;
    }

    for (int r = int(m_rows.size()) - 1; r >= 0;) {
        if (keep[r]) {
            --r;
            continue;
        }
        int first = r;
        while (first > 0 && !keep[first - 1]) --first;
        beginRemoveRows(QModelIndex(), first, r);
        m_rows.remove(first, r - first + 1);
        endRemoveRows();
        r = first - 1;
    }

    // The kept rows are now in the new order: insert the runs in between, and
    // tell the changed roles of the kept rows.
    // Changes of neighbouring rows are told as one range.
    m_labelsAt = m_clock();
    int changedFrom = -1, changedTo = -1;
    QList<int> changed;
    const auto tellChanges = [&] {
        if (changedFrom >= 0) emit dataChanged(index(changedFrom), index(changedTo), changed);
        changedFrom = -1;
        changed.clear();
    };
    int row = 0;
    for (int i = 0; i < keys.size();) {
        if (row < m_rows.size() && m_rows[row].key == keys[i]) {
            const QList<int> roles = changedRoles(m_rows[row].session, sessions[i]);
            if (!roles.isEmpty()) {
                m_rows[row].session = sessions[i];
                if (changedFrom < 0 || changedTo != row - 1) {
                    tellChanges();
                    changedFrom = row;
                }
                changedTo = row;
                for (const int role : roles)
                    if (!changed.contains(role)) changed.append(role);
            }
            ++row;
            ++i;
            continue;
        }
        tellChanges();
        int end = i;
        while (end < keys.size() && !(row < m_rows.size() && m_rows[row].key == keys[end])) ++end;
        beginInsertRows(QModelIndex(), row, row + (end - i) - 1);
        QList<Row> run;
        run.reserve(end - i);
        for (int k = i; k < end; ++k) run.append(Row{keys[k], sessions[k]});
        m_rows.insert(row, run.size(), Row{});
        std::move(run.begin(), run.end(), m_rows.begin() + row);
        endInsertRows();
        row += end - i;
        i = end;
    }
    tellChanges();
    // Every label is read against the time of this list ("5 perce" may have become "6 perce").
    if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1), {LastSeenRole});
    finish(oldCount, oldOthers);
}

void SessionListModel::relabel() {
    const TimePoint before = m_labelsAt;
    m_labelsAt = m_clock();
    // Only the rows whose text moves on ("5 perce" to "6 perce"), neighbours as one range.
    int from = -1;
    for (int r = 0; r <= count(); ++r) {
        const bool changed = r < count() && sessions::lastSeenLabel(m_rows[r].session.lastSeen(), before) !=
                                                sessions::lastSeenLabel(m_rows[r].session.lastSeen(), m_labelsAt);
        if (changed && from < 0) from = r;
        if (!changed && from >= 0) {
            emit dataChanged(index(from), index(r - 1), {LastSeenRole});
            from = -1;
        }
    }
}
