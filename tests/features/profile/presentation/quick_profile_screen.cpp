#include "app/quick_setup.h"

#include "core/storage/storage_providers.h"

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

// The shared page setup, plus the keychain probe.
class ProfileQuickSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        m_base.qmlEngineAvailable(engine);
        auto &store = dynamic_cast<MemorySecureStore &>(AppServices::of(engine)->container().read(secureStoreProvider));
        engine->rootContext()->setContextProperty(QStringLiteral("Keychain"), new KeychainProbe(store, engine));
    }

private:
    QuickSetup m_base;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_profile_screen_qml, ProfileQuickSetup)

#include "quick_profile_screen.moc"
