#include "core/text/TextLines.h"

#include <QRegularExpression>

namespace tw {

QStringList splitLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the break that ends the last line starts no new one
    return lines;
}

} // namespace tw
