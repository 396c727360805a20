/*
 * Registers an accessibility factory that, for a combo box with an accessible name, supplies an
 * interface reporting that name as its Name and the current text as its Value; for other objects
 * the factory returns nullptr.
 */
#include "app/Accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace tw {

namespace {

class LabelledComboBox final : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        const auto* combo = static_cast<QComboBox*>(widget());
        switch (kind) {
        case QAccessible::Name:
            // Falls back to the shown text if the name is cleared after the interface was made.
            return combo->accessibleName().isEmpty() ? combo->currentText() : combo->accessibleName();
        case QAccessible::Value:
            return combo->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* labelledComboFactory(const QString& className, QObject* object) {
    auto* combo = qobject_cast<QComboBox*>(object);
    // Unnamed combo boxes get nullptr and keep Qt's own interface.
    if (!combo || className != QLatin1String("QComboBox") || combo->accessibleName().isEmpty())
        return nullptr;
    return new LabelledComboBox(combo);
}

} // namespace

void installAccessibleNames() {
    // A static local's initializer runs once, so repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tw
