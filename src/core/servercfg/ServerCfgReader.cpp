/*
 * Reads a launcher-written server.cfg back into field values by pairing line i with row i of the
 * server variable table. Each row's reader action decides whether its line gives a text, a bounded
 * number, nothing, or a failure. parseServerCfg stops at the first failure or at the end of the
 * lines, and keeps the updates gathered up to that point.
 */
#include "core/servercfg/ServerCfgReader.h"

#include "core/servercfg/LenientNumber.h"
#include "core/servercfg/ServerVariableTable.h"

namespace tw {

namespace {

// What one line gives: nothing, a text, a number, or the failure that ends the reading.
using LineValue = std::variant<std::monostate, QString, int, Failure>;

QString lineLabel(qsizetype index) {
    // Labels count lines from 1, while index counts from 0.
    return QStringLiteral("line %1").arg(index + 1);
}

QString withoutLeadingBlanks(const QString& line) {
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    return line.mid(start);
}

// Everything after the first blank, or the whole line when it holds none.
QString afterFirstBlank(const QString& line) {
    // Only a space separates name and value here, so a tab after the name does not split the line.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.mid(blank + 1);
}

// The number after the first blank, which must lie in [lowest, highest].
LineValue boundedNumber(const QString& line, qsizetype index, int lowest, int highest) {
    const QString text = afterFirstBlank(line);
    const std::optional<int> number = wholeNumber16(text);
    // Values past 16 bits, infinity included, fail here before any range check.
    if (!number)
        return Failure{FailureKind::NumberOutOfRange,
                       lineLabel(index) + QStringLiteral(": \"") + text +
                           QStringLiteral("\" does not fit a 16-bit whole number")};
    // A check state of 3, for example, fails with "3 lies outside 0 to 2".
    if (*number < lowest || *number > highest)
        return Failure{
            FailureKind::NumberOutOfRange,
            lineLabel(index) +
                QStringLiteral(": %1 lies outside %2 to %3").arg(*number).arg(lowest).arg(highest)};
    return *number;
}

// The server name: what follows the first blank, less its first and last character (the quotes).
LineValue serverName(const QString& line, qsizetype index) {
    // For hostname "My Server" the blank is at 8, so start is 10 and length is 20 - 10 - 1 = 9,
    // which gives My Server.
    const qsizetype start = line.indexOf(QLatin1Char(' ')) + 2;
    const qsizetype length = line.size() - start - 1;
    // Length goes negative when fewer than two characters follow the blank ("hostname x" gives
    // -1), while "" yields an empty name.
    if (length < 0)
        return Failure{FailureKind::ReadPastEnd,
                       lineLabel(index) + QStringLiteral(" holds no quoted server name")};
    return line.mid(start, length);
}

LineValue valueOfLine(ReaderAction action, const QString& line, qsizetype index) {
    switch (action) {
    case ReaderAction::ServerName:
        return serverName(line, index);
    case ReaderAction::Text:
        return afterFirstBlank(line);
    case ReaderAction::Password:
        // a password line without a blank leaves the box as it is
        return line.contains(QLatin1Char(' ')) ? LineValue{afterFirstBlank(line)} : LineValue{};
    case ReaderAction::CheckState:
        return boundedNumber(line, index, 0, 2);
    case ReaderAction::Selection:
        return boundedNumber(line, index, -1, 2);
    // These rows give nothing; the first line is compared in parseServerCfg instead.
    case ReaderAction::MatchFirstLine:
    case ReaderAction::Skip:
        break;
    }
    return {};
}

} // namespace

ServerCfgReading parseServerCfg(const QStringList& lines) {
    ServerCfgReading reading;
    // A foreign first line returns an empty reading with no failure. An empty list skips this
    // check and meets the end-of-lines test in the loop.
    if (!lines.isEmpty() && withoutLeadingBlanks(lines.front()) != serverCfgFirstLine())
        return reading;

    const auto table = serverVariableTable();
    bool optional = false;
    for (qsizetype index = 0; index < static_cast<qsizetype>(table.size()); ++index) {
        const ServerVariableRow& row = table[static_cast<std::size_t>(index)];
        // Once a row sets optionalFromHere, every later row stays optional, so the file may end
        // anywhere after it.
        optional = optional || row.optionalFromHere;
        if (index >= lines.size()) {
            if (!optional)
                reading.failure = Failure{FailureKind::ReadPastEnd,
                                          QStringLiteral("the file ends before line %1").arg(index + 1)};
            // Running out of lines ends the reading either way; only a required row records a
            // failure.
            return reading;
        }
        const LineValue value = valueOfLine(row.reader, withoutLeadingBlanks(lines[index]), index);
        if (const Failure* failure = std::get_if<Failure>(&value)) {
            reading.failure = *failure;
            return reading;
        }
        const QString field = QString::fromLatin1(row.field);
        // A monostate value, from a password line without a blank or from a skipped row, adds no
        // update.
        if (const QString* text = std::get_if<QString>(&value))
            reading.updates.push_back({field, *text});
        else if (const int* number = std::get_if<int>(&value))
            reading.updates.push_back({field, *number});
    }
    return reading;
}

} // namespace tw
