#pragma once

#include <QString>
#include <QTranslator>

class QObject;

// The toolkit speaks Hungarian as the rest of the app: the default locale (the
// dates and numbers of Qt's own panels), Qt's shipped translations, and the few
// texts of Qt's file panel that Qt ships without one. The translators live as
// long as `owner`.
void installHungarianToolkit(QObject *owner);

// The texts of Qt's file panel (shown where no desktop file dialog answers)
// that its translations leave in English.
class ToolkitTexts : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
