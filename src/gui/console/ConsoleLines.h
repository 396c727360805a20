#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tw {

// The lines a console shows, one row each: the newest `capacity` of them. A batch of lines comes in
// as one insertion; the oldest lines make room for it as one removal, or, when the batch fills the
// whole scroll-back by itself, the rows are replaced at once. The rows are read-only.
class ConsoleLines final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConsoleLines(int capacity, QObject* parent = nullptr);

    int capacity() const { return m_capacity; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QString& line(int row) const { return m_lines.at(row); }
    // The length in characters of the longest line kept.
    int widestLine() const;
    // Every line kept, oldest first, each but the last ended by a line feed.
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void append(QStringList lines);

private:
    int m_capacity;
    QStringList m_lines;
};

} // namespace tw
