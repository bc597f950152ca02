#include "core/theme/file_panel.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

void fitFilePanel(QObject *dialog, double margin) {
    if (!dialog) return;
    for (QObject *object : dialog->findChildren<QObject *>()) {
        if (object->inherits("QQuickPopup") && object->property("margins").toReal() < margin)
            object->setProperty("margins", margin);
    }
}

namespace {

// Watches one panel's selection: a folder selected puts the kept name back.
class SaveNameKeeper : public QObject {
    Q_OBJECT
public:
    explicit SaveNameKeeper(QObject *panel) : QObject(panel), m_panel(panel) {}
    void remember() {
        const QString name = QFileInfo(m_panel->property("selectedFile").toUrl().toLocalFile()).fileName();
        if (!name.isEmpty()) m_name = name;
    }

public slots:
    void selectionChanged() {
        const QUrl selected = m_panel->property("selectedFile").toUrl();
        if (!selected.isLocalFile()) return;
        if (QFileInfo(selected.toLocalFile()).isDir()) {
            // the panel then selects the kept name in the folder shown
            if (!m_name.isEmpty()) m_panel->setProperty("fileName", m_name);
        } else {
            remember();
        }
    }

private:
    QObject *m_panel;
    QString m_name;
};

// Qt's own panel behind `dialog`: a popup with a current folder, a selected
// file and its name. Qt 6.4 does not parent it to the dialog; while open its
// item lies in the window's overlay.
QObject *openSavePanel(QObject *dialog) {
    auto *window = qobject_cast<QQuickWindow *>(dialog->property("parentWindow").value<QWindow *>());
    if (!window) return nullptr;
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        QObject *owner = item->parent();
        if (owner && owner->inherits("QQuickPopup")) {
            const QMetaObject *meta = owner->metaObject();
            if (meta->indexOfProperty("fileName") >= 0 && meta->indexOfProperty("currentFolder") >= 0 &&
                meta->indexOfProperty("selectedFile") >= 0)
                return owner;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

} // namespace

void keepSaveFileName(QObject *dialog) {
    if (!dialog) return;
    QObject *panel = openSavePanel(dialog);
    if (!panel) return;
    auto *keeper = panel->findChild<SaveNameKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        keeper = new SaveNameKeeper(panel);
        const QMetaObject *meta = panel->metaObject();
        const QMetaMethod changed = meta->property(meta->indexOfProperty("selectedFile")).notifySignal();
        const QMetaMethod slot = keeper->metaObject()->method(keeper->metaObject()->indexOfSlot("selectionChanged()"));
        QObject::connect(panel, changed, keeper, slot);
    }
    keeper->remember();
}

#include "file_panel.moc"
