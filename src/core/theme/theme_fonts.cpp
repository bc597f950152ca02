#include "core/theme/theme_fonts.h"

#include "core/theme/app_theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeFonts, "veltrin.theme.fonts")

QStringList loadFontFamilies(const QString &dirPath, const QStringList &families) {
    const QDir dir(dirPath);
    const QStringList files = dir.entryList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")}, QDir::Files, QDir::Name);
    for (const QString &file : files) QFontDatabase::addApplicationFont(dir.filePath(file));

    QStringList missing;
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family)) continue;
        missing << family;
        qCWarning(lcThemeFonts, "Font family \"%s\" could not be loaded; using the default font",
                  qUtf8Printable(family));
    }
    return missing;
}

QStringList loadThemeFonts() {
    static const QStringList missing = loadFontFamilies(
        QString::fromLatin1(kThemeFontResourceDir),
        {QString::fromLatin1(ThemeFamilies::text), QString::fromLatin1(ThemeFamilies::display),
         QString::fromLatin1(ThemeFamilies::icons), QString::fromLatin1(ThemeFamilies::iconsOutlined)});
    return missing;
}
