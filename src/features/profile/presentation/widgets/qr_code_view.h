#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The QR code of `text`: black modules on white with a quiet zone of
// `quietZone` logical pixels, 180 × 180 unless sized otherwise. Every module
// is a whole number of device pixels for the window's device pixel ratio and
// the code starts on a device pixel wherever the item sits, so the code stays
// sharp at fractional scaling. The encoder runs once per text.
// The text is usually a secret (an otpauth URI): it is never logged, and it is
// not the item's accessible name.
class QrCodeView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    // Modules per side; 0 when the text could not be encoded.
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)
public:
    explicit QrCodeView(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal quietZone() const { return m_quietZone; }
    void setQuietZone(qreal quietZone);
    int moduleCount() const { return m_modules.width(); }

signals:
    void textChanged();
    void quietZoneChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Where the item lands on the device grid depends on every ancestor's place.
    void followAncestors();

    QString m_text;
    qreal m_quietZone = 10;
    QImage m_modules; // one pixel per module, for m_text
    QImage m_scaled; // m_modules at the last drawn size
    int m_scaledModulePixels = 0;
    qreal m_scaledDpr = 0;
    quint64 m_imageGeneration = 0;
    QList<QMetaObject::Connection> m_ancestorConnections;
};
