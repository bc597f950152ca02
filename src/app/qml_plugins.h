#pragma once

// The QML modules are static plugins: whoever loads the screens (the app, the
// Qt Quick tests, the tools) imports them once and links vc_qml_plugins.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Veltrin_HomePlugin)
Q_IMPORT_QML_PLUGIN(Veltrin_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Veltrin_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Veltrin_ThemePlugin)
