#include "core/process/OutputLines.h"

namespace tw {

namespace {
QString decodedLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
} // namespace

QStringList OutputLines::take(const QByteArray& bytes, qsizetype keepLast) {
    m_pending += bytes;
    const qsizetype end = m_pending.lastIndexOf('\n') + 1; // just after the last whole line
    qsizetype start = 0;
    if (keepLast >= 0) { // back over the lines that are dropped unread
        qsizetype from = end - 1;
        for (qsizetype kept = 0; kept < keepLast && from >= 0; ++kept)
            from = from > 0 ? m_pending.lastIndexOf('\n', from - 1) : -1;
        start = from + 1;
    }
    QStringList lines;
    for (qsizetype at = start; at < end;) {
        const qsizetype lineEnd = m_pending.indexOf('\n', at);
        lines << decodedLine(QByteArrayView(m_pending).sliced(at, lineEnd - at));
        at = lineEnd + 1;
    }
    m_pending.remove(0, end);
    return lines;
}

QString OutputLines::rest() const {
    return decodedLine(m_pending);
}

} // namespace tw
