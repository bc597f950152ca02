#include "core/theme/theme_fonts.h"

#include "core/theme/app_theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeFonts, "veltrin.theme.fonts")

QStringList loadThemeFonts() {
    static bool loaded = false;
    static QStringList missing;
    if (loaded) return missing;
    loaded = true;

    const QDir dir(QString::fromLatin1(kThemeFontResourceDir));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) QFontDatabase::addApplicationFont(dir.filePath(file));

    for (const char *family : {ThemeFamilies::text, ThemeFamilies::display, ThemeFamilies::icons,
                               ThemeFamilies::iconsOutlined}) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name)) continue;
        missing << name;
        qCWarning(lcThemeFonts, "Font family \"%s\" could not be loaded; using the default font", family);
    }
    return missing;
}
