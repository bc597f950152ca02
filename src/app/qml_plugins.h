#pragma once

// The QML modules are static plugins: whoever loads the screens (the app, the
// Qt Quick tests) imports them once.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Veltrin_ControlsPlugin)
