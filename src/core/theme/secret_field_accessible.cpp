/*
 * Gives labelled text inputs their own accessibility interface through a factory that Qt calls
 * with the object in question. The interface looks at the echo mode on each query, so a field that
 * switches between hidden and plain text needs no new registration.
 */
#include "core/theme/secret_field_accessible.h"

#include <QAccessible>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquicktextinput_p.h>

namespace {

constexpr const char *labelProperty = "accessibleLabel";
constexpr QChar bullet(0x2022);

class SecretFieldAccessible : public QAccessibleQuickItem {
public:
    explicit SecretFieldAccessible(QQuickTextInput *input) : QAccessibleQuickItem(input), m_input(input) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return object()->property(labelProperty).toString();
        // Every text query of the text interface comes through here.
        if (kind == QAccessible::Value && hidden()) return QString(m_input->text().size(), bullet);
        return QAccessibleQuickItem::text(kind);
    }
    void setText(QAccessible::Text kind, const QString &text) override {
        // Typing goes through the keyboard; nothing sets a secret from outside.
        if (kind == QAccessible::Value && hidden()) return;
        QAccessibleQuickItem::setText(kind, text);
    }

private:
    // Any mode but Normal counts, so PasswordEchoOnEdit stays hidden even while its text is being
    // edited.
    bool hidden() const { return m_input->echoMode() != QQuickTextInput::Normal; }
    QQuickTextInput *m_input;
};

QAccessibleInterface *secretFieldFactory(const QString &, QObject *object) {
    auto *input = qobject_cast<QQuickTextInput *>(object);
    // Tests that the property exists, not that it has text; null leaves the object to Qt's other
    // factories.
    if (!input || !input->property(labelProperty).isValid()) return nullptr;
    return new SecretFieldAccessible(input);
}

} // namespace

void installSecretFieldAccessibility() {
    // The static initialiser runs once, so repeated calls do not install a second factory.
    static const bool once = [] {
        QAccessible::installFactory(secretFieldFactory);
        return true;
    }();
    Q_UNUSED(once);
}
