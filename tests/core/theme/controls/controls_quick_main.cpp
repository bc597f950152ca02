// Runs the tst_*.qml files of the controls with the real Theme singleton over
// an in-memory keychain, so the tests read the same tokens the app shows.
#include "app/qml_plugins.h"
#include "core/storage/storage_providers.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"
#include "memory_secure_store.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// What assistive technology sees of an item, through Qt's accessibility
// interface (the one the AT-SPI bridge serves).
class AccessibilityProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString name(QObject *item) const { return text(item, QAccessible::Name); }
    Q_INVOKABLE QString value(QObject *item) const { return text(item, QAccessible::Value); }
    Q_INVOKABLE QString role(QObject *item) const {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (!iface) return QStringLiteral("<no interface>");
        return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()));
    }
    Q_INVOKABLE bool passwordEdit(QObject *item) const {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface && iface->state().passwordEdit;
    }
    // Runs the interface's "press" action; false when it offers none.
    Q_INVOKABLE bool press(QObject *item) const {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

private:
    static QString text(QObject *item, QAccessible::Text kind) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(kind) : QStringLiteral("<no interface>");
    }
};

class ControlsTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        engine->rootContext()->setContextProperty(QStringLiteral("Accessibility"), new AccessibilityProbe(engine));
        if (!m_container) {
            m_container = std::make_unique<ProviderContainer>(
                std::vector<ProviderContainer::Override>{ProviderContainer::overrideWith(
                    secureStoreProvider, std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>()))});
        }
        installThemeQml(*m_container, *engine);
    }
    void cleanupTestCase() {}

private:
    std::unique_ptr<ProviderContainer> m_container;
};

QUICK_TEST_MAIN_WITH_SETUP(controls, ControlsTestSetup)

#include "controls_quick_main.moc"
