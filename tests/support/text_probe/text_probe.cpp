// A test-only Qt generic plugin: loaded into the real app with
// QT_QPA_GENERIC_PLUGINS=veltrintextprobe, it answers on the session bus which
// texts the window's item tree shows right now, so that the accessibility walk
// can hold them against what assistive technology is told.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtDBus/QDBusConnection>
#include <QtGui/QFont>
#include <QtGui/QGenericPlugin>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocumentFragment>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace {

bool isIconGlyph(const QQuickItem *text) {
    // Icon ligatures ("visibility", "logout") are drawn, never read.
    return text->property("font").value<QFont>().family().startsWith(QLatin1String("Material Icons"));
}

QString shownText(const QQuickItem *text) {
    const QString source = text->property("text").toString();
    // Text.PlainText is 0; styled and rich texts show their markup's text only.
    const int format = text->property("textFormat").toInt();
    if (format == 0) return source;
    return QTextDocumentFragment::fromHtml(source).toPlainText();
}

class TextProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "hu.veltrin.TextProbe")

public:
    explicit TextProbe(QObject *parent) : QObject(parent) {
        auto bus = QDBusConnection::sessionBus();
        bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("hu.veltrin.TextProbe"));
    }

public slots:
    // A JSON array of {"text", "objectName", "x", "y", "width", "height"} in window coordinates.
    QString VisibleTexts() {
        QJsonArray found;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (!quick || !quick->isVisible()) continue;
            const QRectF view(0, 0, quick->width(), quick->height());
            collect(quick->contentItem(), view, 1.0, found);
        }
        return QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
    }

private:
    static void collect(QQuickItem *item, QRectF clip, qreal opacity, QJsonArray &found) {
        if (!item->isVisible()) return;
        opacity *= item->opacity();
        if (opacity < 0.01) return;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->inherits("QQuickText") && !isIconGlyph(item)) {
            const QString text = shownText(item).simplified();
            const QRectF seen = box.intersected(clip);
            if (!text.isEmpty() && seen.width() >= 1 && seen.height() >= 1) {
                found.append(QJsonObject{{QStringLiteral("text"), text},
                                         {QStringLiteral("objectName"), item->objectName()},
                                         {QStringLiteral("x"), box.x()},
                                         {QStringLiteral("y"), box.y()},
                                         {QStringLiteral("width"), box.width()},
                                         {QStringLiteral("height"), box.height()}});
            }
        }
        if (item->clip()) clip = clip.intersected(box);
        if (clip.isEmpty()) return;
        for (QQuickItem *child : item->childItems()) collect(child, clip, opacity, found);
    }
};

class TextProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "text_probe.json")

public:
    QObject *create(const QString &key, const QString &) override {
        if (key.compare(QLatin1String("veltrintextprobe"), Qt::CaseInsensitive) != 0) return nullptr;
        return new TextProbe(qApp);
    }
};

} // namespace

#include "text_probe.moc"
