/*
 * Puts the text and its secret hint into one MIME object and hands that to the clipboard, which
 * owns it afterwards.
 */
#include "features/profile/presentation/widgets/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void copySecretToClipboard(const QString &text) {
    auto *mime = new QMimeData;
    mime->setText(text);
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
}
