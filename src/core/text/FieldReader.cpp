#include "core/text/FieldReader.h"

namespace tw {

namespace {

bool isLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Moves past one line break (CR LF counts as one) at `pos`.
qsizetype skipLineBreak(const QString& text, qsizetype pos) {
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
        return pos + 2;
    return pos + 1;
}

} // namespace

QStringList readFields(const QString& text) {
    QStringList fields;
    const qsizetype end = text.size();
    qsizetype pos = 0;
    while (pos < end) {
        while (pos < end && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;

        QString field;
        if (pos < end && text[pos] == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            qsizetype stop = close < 0 ? end : close;
            // a quoted field never runs past the end of its line
            for (qsizetype i = pos + 1; i < stop; ++i) {
                if (isLineBreak(text[i])) {
                    stop = i;
                    break;
                }
            }
            field = text.mid(pos + 1, stop - pos - 1);
            pos = (stop < end && text[stop] == u'"') ? stop + 1 : stop;
            while (pos < end && text[pos] != u',' && !isLineBreak(text[pos]))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < end && text[pos] != u',' && !isLineBreak(text[pos]))
                ++pos;
            field = text.mid(start, pos - start);
        }
        fields.append(field);

        if (pos >= end)
            break;
        if (text[pos] == u',') {
            ++pos;
            // a comma right before the end of the line or text leaves one empty field behind it
            if (pos >= end) {
                fields.append(QString());
                break;
            }
            if (isLineBreak(text[pos])) {
                fields.append(QString());
                pos = skipLineBreak(text, pos);
            }
        } else {
            pos = skipLineBreak(text, pos);
        }
    }
    return fields;
}

} // namespace tw
