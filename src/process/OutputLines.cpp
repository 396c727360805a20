/*
 * Splits buffered bytes into LF-terminated lines and keeps the unfinished tail for the next piece.
 */
#include "process/OutputLines.h"

namespace tw {

namespace {
QString decodedLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
} // namespace

QStringList OutputLines::take(const QByteArray& bytes) {
    m_pending += bytes;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        lines << decodedLine(QByteArrayView(m_pending).sliced(start, end - start));
        start = end + 1;
    }
    // The consumed prefix is removed once, after the loop, so a piece holding several lines shifts
    // the buffer only once.
    m_pending.remove(0, start);
    return lines;
}

QString OutputLines::rest() const {
    return decodedLine(m_pending);
}

} // namespace tw
