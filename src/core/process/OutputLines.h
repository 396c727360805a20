#pragma once

#include <QByteArray>
#include <QStringList>

namespace tw {

// Cuts a server's output into whole lines as it arrives in pieces. A line ends at LF. The lines
// stay the bytes they came as, so that output nobody looks at is never decoded. No line is longer
// than longestLine: a longer one is cut there and ends with lineCutMark(); the rest of it, up to
// its line feed, is left out. So a server that writes without line feeds costs no more memory
// than a line of that length, however much it writes.
class OutputLines {
public:
    static constexpr qsizetype longestLine = 64 * 1024;

    // The whole lines that `bytes` completes, in order, each still ended by its line feed; an
    // unfinished last line waits for the next piece, until it grows past longestLine and is cut.
    // With `keepLast` at 0 or more, only the last `keepLast` of them.
    QByteArray take(const QByteArray& bytes, qsizetype keepLast = -1);
    // The unfinished line so far (for the end of a run), as it came.
    const QByteArray& rest() const { return m_pending; }

private:
    // take() before any line is cut.
    QByteArray wholeLines(const QByteArray& bytes, qsizetype keepLast);

    QByteArray m_pending;
    bool m_leavingOut = false; // the rest of a cut line is being left out, up to its line feed
};

// What ends a line cut at OutputLines::longestLine, before its line feed.
QByteArrayView lineCutMark();

// The line feeds at the end of `bytes`, counted back from its end up to `most` of them: how many
// were found, and where the `most`-th is (-1 when there are fewer). Only about as much of `bytes`
// is read as holds them.
struct LineFeedsBack {
    qsizetype found = 0;
    qsizetype at = -1;
};
LineFeedsBack lineFeedsBack(QByteArrayView bytes, qsizetype most);

// One line of output, without its line feed, as text: a CR at its end is dropped, and it is
// decoded as UTF-8 on its own, so a piece that ends inside a character changes nothing.
QString decodedLine(QByteArrayView line);
// Each of `lines`, whole lines ended by line feeds, as text.
QStringList decodedLines(QByteArrayView lines);

} // namespace tw
