/*
 * Appends combo items with signals blocked, then puts back the chosen selection and the shown
 * text.
 */
#include "gui/common/ComboItems.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tw {

void addItemsKeepingText(QComboBox& combo, const QStringList& items, ComboSelection selection) {
    const QSignalBlocker quiet(&combo);
    const int index = combo.currentIndex();
    const QString text = combo.currentText();
    combo.addItems(items);
    combo.setCurrentIndex(selection == ComboSelection::Kept ? index : -1);
    // Runs after setCurrentIndex, since changing the index replaces the shown text.
    combo.setEditText(text);
}

} // namespace tw
