#include "gui/console/ConsoleLines.h"

#include "core/process/OutputLines.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace tw {

namespace {
// Where each line of `lines`, whole lines ended by line feeds, starts.
QList<qsizetype> lineStarts(QByteArrayView lines) {
    QList<qsizetype> starts;
    for (qsizetype at = 0; at < lines.size(); at = lines.indexOf('\n', at) + 1)
        starts << at;
    return starts;
}

// The longest of the lines starting at `starts`, the last of which ends at `end`, without its
// line feed.
qsizetype widestOf(const QList<qsizetype>& starts, qsizetype end) {
    qsizetype widest = 0;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype next = i + 1 < starts.size() ? starts.at(i + 1) : end;
        widest = std::max(widest, next - starts.at(i) - 1);
    }
    return widest;
}
} // namespace

ConsoleLines::ConsoleLines(int capacity, QObject* parent)
    : QAbstractListModel(parent)
    , m_capacity(capacity) {}

int ConsoleLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_starts.size());
}

QVariant ConsoleLines::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return line(index.row());
}

QByteArrayView ConsoleLines::bytesOf(int row) const {
    const qsizetype start = m_starts.at(row) - m_dropped;
    const qsizetype end = row + 1 < m_starts.size() ? m_starts.at(row + 1) - m_dropped : m_bytes.size();
    return QByteArrayView(m_bytes).sliced(start, end - start - 1);
}

QString ConsoleLines::line(int row) const {
    return decodedLine(bytesOf(row));
}

int ConsoleLines::widestLine() const {
    return int(widestOf(m_starts, m_dropped + m_bytes.size()));
}

QString ConsoleLines::text() const {
    return decodedLines(m_bytes).join(QLatin1Char('\n'));
}

void ConsoleLines::dropOldest(qsizetype count) {
    const qsizetype keptFrom = count < m_starts.size() ? m_starts.at(count) : m_dropped + m_bytes.size();
    m_bytes.remove(0, keptFrom - m_dropped); // the array only moves its start: no byte is copied
    m_dropped = keptFrom;
    m_starts.remove(0, count);
}

void ConsoleLines::keepOnly(const QByteArray& lines, QList<qsizetype> starts) {
    m_bytes = lines;
    m_starts = std::move(starts);
    m_dropped = 0;
}

ConsoleLines::Appended ConsoleLines::append(QByteArrayView lines) {
    if (lines.isEmpty())
        return Appended::Rows;
    Q_ASSERT(lines.endsWith('\n'));
    QList<qsizetype> starts = lineStarts(lines);
    if (starts.size() >= m_capacity) {
        // the batch alone fills the scroll-back: its newest lines replace every row
        const qsizetype from = starts.at(starts.size() - m_capacity);
        starts.remove(0, starts.size() - m_capacity);
        for (qsizetype& start : starts)
            start -= from;
        const QByteArray kept = lines.sliced(from).toByteArray();
        if (m_starts.size() != m_capacity) {
            beginResetModel();
            keepOnly(kept, std::move(starts));
            endResetModel();
            return Appended::Rows;
        }
        // every row stays and shows another line: the rows need no new layout, only drawing,
        // unless a line is wider than any before
        const bool wider = widestOf(starts, kept.size()) > widestLine();
        if (wider)
            emit layoutAboutToBeChanged();
        keepOnly(kept, std::move(starts));
        if (wider) {
            emit layoutChanged();
            return Appended::WiderText;
        }
        emit dataChanged(index(0), index(m_capacity - 1), {Qt::DisplayRole});
        return Appended::Text;
    }
    if (const qsizetype drop = m_starts.size() + starts.size() - m_capacity; drop > 0) {
        beginRemoveRows({}, 0, int(drop - 1));
        dropOldest(drop);
        endRemoveRows();
    }
    const int first = int(m_starts.size());
    beginInsertRows({}, first, first + int(starts.size()) - 1);
    const qsizetype offset = m_dropped + m_bytes.size();
    for (const qsizetype start : std::as_const(starts))
        m_starts << offset + start;
    m_bytes += lines;
    endInsertRows();
    return Appended::Rows;
}

} // namespace tw
