#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CapsLockMonitor;
class ProviderContainer;

// The supporting line of a secret field while it has the focus and the Caps
// Lock is on. The field shows its error line instead when it has one. Where
// the lock cannot be read, the line stays empty.
//
// Created by the field in QML (the monitor is then the one of the engine's
// container) or by a test with a container.
class CapsLockWarning : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A secret field with the keyboard focus: the lock is watched only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // "A Caps Lock be van kapcsolva." while active and the lock is on, else empty.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit CapsLockWarning(ProviderContainer *container = nullptr, QObject *parent = nullptr);
    ~CapsLockWarning() override;

    static QString message();

    bool active() const { return m_active; }
    void setActive(bool active);
    QString text() const { return m_text; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void activeChanged();
    void textChanged();

private:
    void follow();
    void update();

    ProviderContainer *m_container = nullptr;
    // Kept while the field lives, so that its watch can always be ended.
    std::shared_ptr<CapsLockMonitor> m_monitor;
    bool m_active = false;
    bool m_watching = false;
    QString m_text;
};
