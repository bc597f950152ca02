#include "core/theme/file_panel.h"

#include <QObject>
#include <QVariant>

void fitFilePanel(QObject *dialog, double margin) {
    if (!dialog) return;
    for (QObject *object : dialog->findChildren<QObject *>()) {
        if (object->inherits("QQuickPopup") && object->property("margins").toReal() < margin)
            object->setProperty("margins", margin);
    }
}
