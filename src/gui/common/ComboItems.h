#pragma once

#include <QStringList>

class QComboBox;

namespace tw {

// What a combo box selects once items are added to it.
enum class ComboSelection {
    Kept,    // the position selected before, or none when the box was empty
    Cleared, // no position
};

// Appends `items` to a combo box without raising its signals; the text it shows stays as it was.
// Adding to an empty combo box would otherwise select the first item added.
void addItemsKeepingText(QComboBox& combo, const QStringList& items, ComboSelection selection);

} // namespace tw
