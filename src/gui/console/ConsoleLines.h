#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

namespace tw {

// The lines a console shows, one row each: the newest `capacity` of them. They are kept as the
// bytes they came as and decoded only when a row is shown, read or copied, so a burst of
// thousands of lines costs little more than the few that are seen. A batch of lines comes in as
// one insertion; the oldest lines make room for it as one removal, or, when the batch fills the
// whole scroll-back by itself, the rows are replaced at once. The rows are read-only.
class ConsoleLines final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConsoleLines(int capacity, QObject* parent = nullptr);

    int capacity() const { return m_capacity; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString line(int row) const;
    // The length of the longest line kept, in bytes: at least its length in characters.
    int widestLine() const;
    // Every line kept, oldest first, each but the last ended by a line feed.
    QString text() const;
    // What a batch of lines did to the rows.
    enum class Appended {
        Rows,      // rows came (and the oldest may have gone): the rows are laid out anew
        Text,      // every row stays and shows another line: the rows are only drawn again
        WiderText, // every row shows another line, and one wider than any before
    };
    // `lines` are whole lines, each ended by a line feed.
    Appended append(QByteArrayView lines);

private:
    QByteArrayView bytesOf(int row) const;
    void dropOldest(qsizetype count);
    // `lines` with the line starts `starts` in place of every line kept.
    void keepOnly(const QByteArray& lines, QList<qsizetype> starts);

    int m_capacity;
    // The lines kept, each with its line feed, and where each of them starts. Lines dropped from
    // the front leave the starts as they are: they count from the first byte ever kept, of which
    // `m_dropped` bytes are gone.
    QByteArray m_bytes;
    QList<qsizetype> m_starts;
    qsizetype m_dropped = 0;
};

} // namespace tw
