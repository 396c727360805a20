#include "gui/console/ConsoleLines.h"

#include <algorithm>

namespace tw {

ConsoleLines::ConsoleLines(int capacity, QObject* parent)
    : QAbstractListModel(parent)
    , m_capacity(capacity) {}

int ConsoleLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ConsoleLines::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_lines.at(index.row());
}

namespace {
int widestOf(const QStringList& lines) {
    qsizetype widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, line.size());
    return int(widest);
}
} // namespace

int ConsoleLines::widestLine() const {
    return widestOf(m_lines);
}

void ConsoleLines::append(QStringList lines) {
    if (lines.isEmpty())
        return;
    if (lines.size() >= m_capacity) {
        lines.remove(0, lines.size() - m_capacity);
        if (m_lines.size() == m_capacity) {
            // every row stays and shows another line: the rows need no new layout, only drawing,
            // unless a line is wider than any before
            if (widestOf(lines) > widestLine()) {
                emit layoutAboutToBeChanged();
                m_lines = std::move(lines);
                emit layoutChanged();
            } else {
                m_lines = std::move(lines);
                emit dataChanged(index(0), index(m_capacity - 1), {Qt::DisplayRole});
            }
            return;
        }
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        return;
    }
    if (const qsizetype drop = m_lines.size() + lines.size() - m_capacity; drop > 0) {
        beginRemoveRows({}, 0, int(drop - 1));
        m_lines.remove(0, drop); // the list only moves its start: no line is copied
        endRemoveRows();
    }
    const int first = int(m_lines.size());
    beginInsertRows({}, first, first + int(lines.size()) - 1);
    m_lines.append(std::move(lines));
    endInsertRows();
}

} // namespace tw
