/*
 * Makes Hungarian the default locale and layers translators for Qt's own texts, with a small
 * built-in table on top of the catalogues shipped with Qt.
 */
#include "app/toolkit_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

QString ToolkitTexts::translate(const char *context, const char *sourceText, const char *, int) const {
    if (!context || !sourceText) return {};
    struct Text {
        const char *context;
        const char *source;
        const char *hungarian;
    };
    static constexpr Text kTexts[] = {
        {"FileDialog", "File name", "Fájlnév"},
        {"FileDialog", "Filter", "Szűrő"},
    };
    for (const Text &text : kTexts)
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf8(text.hungarian);
    // A null string means "not mine", and Qt goes on to the next translator.
    return {};
}

void installHungarianToolkit(QObject *owner) {
    // Affects QLocale objects default-constructed from now on.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_hu", "qtdeclarative_hu"}) {
        auto *translator = new QTranslator(owner);
        // A catalogue that is not installed is skipped, leaving its texts untranslated.
        if (translator->load(QString::fromLatin1(name), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    // Installed last because Qt asks the newest translator first, so the table wins over the
    // catalogues.
    QCoreApplication::installTranslator(new ToolkitTexts(owner));
}
