#pragma once

#include <QByteArray>
#include <QStringList>

namespace tw {

// Cuts a server's output into whole lines as it arrives in pieces. A line ends at LF; a CR before
// it is dropped. Each line is decoded as UTF-8 on its own, so a piece that ends inside a character
// changes nothing.
class OutputLines {
public:
    // The lines that `bytes` completes, in order; an unfinished last line waits for the next piece.
    // With `keepLast` at 0 or more, only the last `keepLast` of them are decoded and returned.
    QStringList take(const QByteArray& bytes, qsizetype keepLast = -1);
    // The unfinished line so far (for the end of a run).
    QString rest() const;

private:
    QByteArray m_pending;
};

} // namespace tw
