#pragma once

#include "features/profile/data/models/active_session.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The rows of the sessions list, one per session in the backend's order. A new
// list is applied by id, as narrow changes (rows removed, inserted, or changed
// in the roles that changed), so the view keeps its delegates and its scroll
// position; only the first list, the empty list after sign-out and a list that
// differs in more than kMaxRuns places reset it.
// Sessions with the same id (or none) are told apart by their order.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SessionsSectionModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Some session is not this device's: "sign out all others" has work to do.
    Q_PROPERTY(bool hasOthers READ hasOthers NOTIFY hasOthersChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DeviceNameRole,
        PlatformRole,
        IconRole, // Material icon name for the platform
        IpAddressRole,
        LastSeenRole, // "5 perce", … against the time of the last list
        IsCurrentRole,
    };
    Q_ENUM(Role)

    using TimePoint = ActiveSession::TimePoint;
    using Clock = std::function<TimePoint()>;

    explicit SessionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool hasOthers() const { return m_others > 0; }
    // The row of the first session with this id; -1 when none.
    Q_INVOKABLE int rowOf(const QString &id) const;
    QList<ActiveSession> sessions() const;
    // Whether the rows are exactly `sessions`, without copying them.
    bool holds(const QList<ActiveSession> &sessions) const;

    // Runs of removed or inserted rows an update applies one by one.
    static constexpr int kMaxRuns = 64;

    // Replaces everything (first load, sign-out).
    void reset(const QList<ActiveSession> &sessions);
    // Applies the backend's new list by id.
    void update(const QList<ActiveSession> &sessions);

    // The last-seen labels against the clock now; only rows whose text changes
    // are reported.
    void relabel();
    // When the labels were last computed.
    TimePoint labelsAt() const { return m_labelsAt; }
    TimePoint now() const { return m_clock(); }

    // The clock the last-seen labels are computed against (tests fix it).
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    void countChanged();
    void hasOthersChanged();

private:
    struct Row {
        QString key;
        ActiveSession session;
    };
    static QList<QString> keysOf(const QList<ActiveSession> &sessions);
    void reindex();
    void finish(int oldCount, bool oldOthers);

    QList<Row> m_rows;
    QHash<QString, int> m_rowOfKey;
    int m_others = 0;
    TimePoint m_labelsAt{};
    Clock m_clock;
};
