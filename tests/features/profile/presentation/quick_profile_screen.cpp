#include "app/quick_setup.h"

#include "core/storage/storage_providers.h"

#include <QAccessible>
#include <QtQuickTest>

// The keychain behind the page, as QML sees it: `Keychain.value(key)`.
class KeychainProbe : public QObject {
    Q_OBJECT
public:
    KeychainProbe(MemorySecureStore &store, QObject *parent) : QObject(parent), m_store(store) {}

    Q_INVOKABLE bool has(const QString &key) const { return m_store.values.contains(key); }
    Q_INVOKABLE QString value(const QString &key) const { return m_store.values.value(key); }

private:
    MemorySecureStore &m_store;
};

// What assistive technology sees of an item, through Qt's accessibility
// interface (the one the AT-SPI bridge serves): `Accessibility.name(item)`.
class AccessibilityProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString name(QObject *item) const {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    // Runs the interface's "press" action; false when it offers none.
    Q_INVOKABLE bool press(QObject *item) const {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
};

// The shared page setup, plus the keychain and accessibility probes.
class ProfileQuickSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        m_base.qmlEngineAvailable(engine);
        auto &store = dynamic_cast<MemorySecureStore &>(AppServices::of(engine)->container().read(secureStoreProvider));
        engine->rootContext()->setContextProperty(QStringLiteral("Keychain"), new KeychainProbe(store, engine));
        engine->rootContext()->setContextProperty(QStringLiteral("Accessibility"), new AccessibilityProbe(engine));
    }

private:
    QuickSetup m_base;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_profile_screen_qml, ProfileQuickSetup)

#include "quick_profile_screen.moc"
