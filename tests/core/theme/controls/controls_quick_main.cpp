// Runs the tst_*.qml files of the controls with the real Theme singleton over
// an in-memory keychain, so the tests read the same tokens the app shows.
#include "app/qml_plugins.h"
#include "core/storage/storage_providers.h"
#include "core/theme/theme_qml.h"
#include "core/utils/provider_container.h"
#include "memory_secure_store.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class ControlsTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        if (!m_container) {
            m_container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
                ProviderContainer::overrideWith(secureStoreProvider,
                                                std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>()))});
            registerThemeQml(*m_container);
        }
    }
    void cleanupTestCase() {}

private:
    std::unique_ptr<ProviderContainer> m_container;
};

QUICK_TEST_MAIN_WITH_SETUP(controls, ControlsTestSetup)

#include "controls_quick_main.moc"
