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
    QStringList take(const QByteArray& bytes);
    // The unfinished line so far (for the end of a run).
    QString rest() const;

private:
    QByteArray m_pending;
};

} // namespace tw
