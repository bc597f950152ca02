/*
 * Registers the font files of a directory with Qt and then reports which of the wanted families
 * are still unknown. Registration and check are separate steps: the result depends on the font
 * database, not on whether a particular file loaded. The theme's own entry point runs this once
 * for its four families and keeps the answer.
 */
#include "core/theme/theme_fonts.h"

#include "core/theme/app_theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QResource>

Q_LOGGING_CATEGORY(lcThemeFonts, "veltrin.theme.fonts")

QStringList loadFontFamilies(const QString &dirPath, const QStringList &families) {
    const QDir dir(dirPath);
    const QStringList files = dir.entryList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        // A file in the resources is read by Qt into a copy per registration and
        // per opened face; its bytes in the binary serve as they are.
        const QResource resource(path);
        // Compressed resource data isn't a readable font as it stands, so such files, and ordinary
        // ones on disk, go through the path instead. fromRawData doesn't copy, so the bytes must
        // stay valid for as long as the font is in use.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
            QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
        else
            QFontDatabase::addApplicationFont(path);
    }

    QStringList missing;
    for (const QString &family : families) {
        // A family already installed on the system counts as present too, even when no file here
        // supplied it.
        if (QFontDatabase::hasFamily(family)) continue;
        missing << family;
        qCWarning(lcThemeFonts, "Font family \"%s\" could not be loaded; using the default font",
                  qUtf8Printable(family));
    }
    return missing;
}

QStringList loadThemeFonts() {
    // The static initialiser runs on the first call; later calls return the same list without
    // looking at the fonts again.
    static const QStringList missing = loadFontFamilies(
        QString::fromLatin1(kThemeFontResourceDir),
        {QString::fromLatin1(ThemeFamilies::text), QString::fromLatin1(ThemeFamilies::display),
         QString::fromLatin1(ThemeFamilies::icons), QString::fromLatin1(ThemeFamilies::iconsOutlined)});
    return missing;
}
