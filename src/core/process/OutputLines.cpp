#include "core/process/OutputLines.h"

namespace tw {

namespace {
QString decodedLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Each line of `text`, which ends with a whole line.
QStringList linesIn(QByteArrayView text) {
    QStringList lines;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype lineEnd = text.indexOf('\n', at);
        lines << decodedLine(text.sliced(at, lineEnd - at));
        at = lineEnd + 1;
    }
    return lines;
}

// The end of the line before the last `count` lines of `text` up to its line end `lastEnd`;
// -1 when the first of them starts at the beginning of `text` or `text` holds fewer.
qsizetype endBeforeLastLines(const QByteArray& text, qsizetype lastEnd, qsizetype count) {
    qsizetype before = lastEnd;
    for (qsizetype n = 0; n < count && before >= 0; ++n)
        before = before > 0 ? text.lastIndexOf('\n', before - 1) : -1;
    return before;
}
} // namespace

QStringList OutputLines::take(const QByteArray& bytes, qsizetype keepLast) {
    // When `bytes` alone holds every line kept, what came before is dropped unread and `bytes`
    // is not copied: a fast server's batch is megabytes, of which only the end is shown.
    const qsizetype lastEnd = bytes.lastIndexOf('\n');
    if (keepLast >= 0 && lastEnd >= 0) {
        const qsizetype before = endBeforeLastLines(bytes, lastEnd, keepLast);
        if (before >= 0) {
            QStringList lines = linesIn(QByteArrayView(bytes).sliced(before + 1, lastEnd - before));
            m_pending = bytes.sliced(lastEnd + 1);
            return lines;
        }
    }

    m_pending += bytes;
    const qsizetype end = m_pending.lastIndexOf('\n') + 1; // just after the last whole line
    // the lines before the last `keepLast` are dropped unread
    const qsizetype start = keepLast >= 0 ? endBeforeLastLines(m_pending, end - 1, keepLast) + 1 : 0;
    QStringList lines = linesIn(QByteArrayView(m_pending).sliced(start, end - start));
    m_pending.remove(0, end);
    return lines;
}

QString OutputLines::rest() const {
    return decodedLine(m_pending);
}

} // namespace tw
