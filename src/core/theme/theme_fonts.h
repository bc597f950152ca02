#pragma once

#include <QStringList>

// Registers the embedded font files (Sora, Plus Jakarta Sans, the Material icon
// fonts) with the application once; later calls do nothing. A family that
// cannot be loaded gets one log line, and its text falls back to the default
// font. Returns the families that are missing. Needs a QGuiApplication.
QStringList loadThemeFonts();

// The step behind it: registers every font file in `dir`, then logs one line
// for each of `families` that is still unknown, and returns those. Files in
// the resources stored uncompressed are used in place, not copied.
QStringList loadFontFamilies(const QString &dir, const QStringList &families);

// Where the build puts the font files in the resources.
inline constexpr const char *kThemeFontResourceDir = ":/veltrin/fonts";
