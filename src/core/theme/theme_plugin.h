#pragma once

// The design system's QML module as a static plugin, for programs that load
// the theme and its controls without the app's pages (link vc_themeplugin).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrin_ThemePlugin)
