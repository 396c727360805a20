/*
 * Sizes and draws console rows for a list view whose rows all share one size. The size hint
 * measures a one-character row through the style once per font, then widens it by the advance of
 * 'M' for each further byte of the widest kept line. Paint lets the style draw the row without its
 * text, then draws the text unelided on one baseline, in the palette colour for the row's state.
 */
#include "gui/console/ConsoleLineDelegate.h"

#include "gui/console/ConsoleLines.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace tw {

namespace {
// The style of the view doing the drawing, or the application's style when the option names no
// widget.
const QStyle& styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? *option.widget->style() : *QApplication::style();
}
} // namespace

ConsoleLineDelegate::ConsoleLineDelegate(const ConsoleLines& lines, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_lines(lines) {}

QSize ConsoleLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The one-character size is measured again only when none is cached yet or the font has
    // changed since it was measured.
    if (!m_oneCharacter.isValid() || item.font != m_font) {
        item.text = QStringLiteral("M");
        m_oneCharacter = styleOf(item).sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
        m_font = item.font;
    }
    const qreal advance = QFontMetricsF(item.font).horizontalAdvance(QLatin1Char('M')); // not rounded
    // With a widest line of 80 bytes and an advance of 7.5 pixels, the row is the one-character
    // size plus ceil(7.5 × 79) = 593 pixels; an empty console still gets one character's width.
    return m_oneCharacter + QSize(qCeil(advance * (std::max(m_lines.widestLine(), 1) - 1)), 0);
}

void ConsoleLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle& style = styleOf(item);
    // the row's background, selection and focus as the style draws them, then the text itself
    const QString text = std::exchange(item.text, QString());
    style.drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role =
        item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QFontMetrics& metrics = item.fontMetrics;
    const QPointF baseline(item.rect.left() + margin,
                           item.rect.top() + (item.rect.height() - metrics.height()) / 2 + metrics.ascent());
    painter->save();
    painter->setPen(item.palette.color(group, role));
    painter->setFont(item.font);
    painter->drawText(baseline, text);
    painter->restore();
}

} // namespace tw
