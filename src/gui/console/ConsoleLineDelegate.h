#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace tw {

class ConsoleLines;

// Draws the console's lines, each on one row of a list. A line's size comes from the fixed-pitch
// font's character width rather than from laying out its text: a list of items of one size asks
// for it on every layout, and the width is that of the longest line kept, so no line is cut short
// (and none needs eliding when it is drawn).
class ConsoleLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ConsoleLineDelegate(const ConsoleLines& lines, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const ConsoleLines& m_lines;
    // the style's size of a one-character line in this font
    mutable QFont m_font;
    mutable QSize m_oneCharacter;
};

} // namespace tw
