#include "core/process/OutputLines.h"

#include <algorithm>

namespace tw {

LineFeedsBack lineFeedsBack(QByteArrayView bytes, qsizetype most) {
    // counted a block at a time, which the compiler turns into vector instructions; only in the
    // block that holds the one sought is each byte looked at on its own
    constexpr qsizetype block = 4096;
    LineFeedsBack back;
    for (qsizetype end = bytes.size(); end > 0 && back.found < most;) {
        const qsizetype begin = std::max<qsizetype>(0, end - block);
        const qsizetype inBlock = std::count(bytes.begin() + begin, bytes.begin() + end, '\n');
        if (back.found + inBlock < most) {
            back.found += inBlock;
            end = begin;
            continue;
        }
        for (back.at = end - 1; bytes[back.at] != '\n' || ++back.found < most;)
            --back.at;
    }
    return back;
}

QByteArrayView lineCutMark() {
    return " [Tarnwick: this line is longer than 64 KiB; the rest of it is left out]";
}

namespace {
// The first `longest` bytes of `line`, fewer where that would end inside a UTF-8 character, then
// the cut mark and a line feed.
QByteArray cutLine(QByteArrayView line, qsizetype longest) {
    qsizetype end = longest;
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80; ++back)
        --end;
    return line.first(end).toByteArray() + lineCutMark() + '\n';
}

// `lines` (whole lines) with each line longer than `longest` cut.
QByteArray cutLongLines(const QByteArray& lines, qsizetype longest) {
    if (lines.size() <= longest)
        return lines;
    QByteArray cut;
    bool anyCut = false;
    for (qsizetype at = 0; at < lines.size();) {
        const qsizetype end = lines.indexOf('\n', at);
        const QByteArrayView line = QByteArrayView(lines).sliced(at, end - at);
        if (line.size() > longest) {
            if (!anyCut)
                cut = lines.first(at);
            anyCut = true;
            cut += cutLine(line, longest);
        } else if (anyCut) {
            cut += QByteArrayView(lines).sliced(at, end + 1 - at);
        }
        at = end + 1;
    }
    return anyCut ? cut : lines;
}

// The end of the line before the last `count` lines of `text` up to its line end `lastEnd`;
// -1 when the first of them starts at the beginning of `text` or `text` holds fewer.
qsizetype endBeforeLastLines(QByteArrayView text, qsizetype lastEnd, qsizetype count) {
    return lineFeedsBack(text.first(lastEnd + 1), count + 1).at;
}
} // namespace

QByteArray OutputLines::take(const QByteArray& bytes, qsizetype keepLast) {
    if (m_leavingOut) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            return {};
        m_leavingOut = false;
        return take(bytes.sliced(end + 1), keepLast);
    }
    QByteArray lines = cutLongLines(wholeLines(bytes, keepLast), longestLine);
    if (m_pending.size() > longestLine) {
        lines += cutLine(m_pending, longestLine);
        m_pending.clear();
        m_leavingOut = true;
        if (keepLast >= 0)
            lines.remove(0, endBeforeLastLines(lines, lines.size() - 1, keepLast) + 1);
    }
    return lines;
}

QByteArray OutputLines::wholeLines(const QByteArray& bytes, qsizetype keepLast) {
    const qsizetype lastEnd = bytes.lastIndexOf('\n');
    if (lastEnd < 0) {
        m_pending += bytes;
        return {};
    }
    // When `bytes` alone holds every line kept, what came before is dropped unread: a fast
    // server's batch is megabytes, of which only the end is shown.
    const qsizetype before = keepLast >= 0 ? endBeforeLastLines(bytes, lastEnd, keepLast) : -1;
    QByteArray lines;
    if (before >= 0) {
        lines = bytes.sliced(before + 1, lastEnd - before);
    } else {
        lines =
            m_pending.isEmpty() && lastEnd == bytes.size() - 1 ? bytes : m_pending + bytes.first(lastEnd + 1);
        if (keepLast >= 0)
            lines.remove(0, endBeforeLastLines(lines, lines.size() - 1, keepLast) + 1);
    }
    m_pending = bytes.sliced(lastEnd + 1);
    return lines;
}

QString decodedLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QStringList decodedLines(QByteArrayView lines) {
    QStringList decoded;
    for (qsizetype at = 0; at < lines.size();) {
        const qsizetype end = lines.indexOf('\n', at);
        const qsizetype lineEnd = end < 0 ? lines.size() : end;
        decoded << decodedLine(lines.sliced(at, lineEnd - at));
        at = lineEnd + 1;
    }
    return decoded;
}

} // namespace tw
