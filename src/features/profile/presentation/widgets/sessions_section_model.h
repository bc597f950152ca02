#pragma once

#include "features/profile/application/signed_in_account.h"

#include "features/profile/presentation/widgets/session_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

#include <memory>

class SessionsController;

// What the sessions card shows for the sessions holder's state, and its
// actions. Showing the card starts the first load. The rows change only when
// the backend's new list arrives; outcomes are told only while the card exists.
class SessionsSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The account whose sessions it lists (set by the section); null at sign-out
    // clears the rows.
    Q_PROPERTY(SignedInAccount *account READ account WRITE setAccount NOTIFY accountChanged REQUIRED)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    // The error content's text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(SessionListModel *sessions READ sessions CONSTANT)
    // The list can be seen: its last-seen labels follow the clock (once a
    // minute); while hidden nothing runs.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    // Loading: the first load, nothing to show yet. Error: also while a
    // refresh after an error runs. Empty and List: the (possibly previous) list.
    enum Content { Loading, Error, Empty, List };
    Q_ENUM(Content)

    explicit SessionsSectionModel(QObject *parent = nullptr);
    ~SessionsSectionModel() override;

    SignedInAccount *account() const { return m_account; }
    void setAccount(SignedInAccount *account);

    Content content() const;
    QString errorText() const;
    SessionListModel *sessions() const { return m_sessions; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // How often the labels are looked at while shown (tests shorten it).
    void setLabelInterval(std::chrono::milliseconds interval);

    // "Frissítés": a new load, not awaited; each press starts one.
    Q_INVOKABLE void refresh();
    // One session's sign-out button: no question asked.
    Q_INVOKABLE void revoke(const QString &sessionId);
    // After the confirmation: every session but this device's.
    Q_INVOKABLE void revokeOthers();

signals:
    void accountChanged();
    void changed();
    void shownChanged();
    // A snack bar to add beside the one on screen.
    void snack(const QString &message);

private:
    void sync();

    QPointer<SignedInAccount> m_account;
    QPointer<SessionsController> m_controller;
    SessionListModel *m_sessions;
    bool m_loaded = false;
    bool m_shown = false;
    QTimer *m_labelClock;
};
