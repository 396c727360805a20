/*
 * Keeps motd.txt as message lines followed by a fixed three-line trailer. writeMotd appends
 * motdTrailer to the entries, and motdEntries drops every trailer line on reading, so a read
 * followed by a write leaves exactly one trailer.
 */
#include "core/editors/MotdFile.h"

#include "core/text/TextLines.h"

namespace tw {

namespace {
const QString starLine = QStringLiteral("*****");
const QString maintainerLine = QStringLiteral("Server is Maintained by Tarnwick");
constexpr qsizetype comparedPrefix = 11; // characters of the web address that mark its line
} // namespace

QStringList motdTrailer(const QString& webAddress) {
    return {starLine, maintainerLine, webAddress};
}

bool isTrailerLine(const QString& line, const QString& webAddress) {
    if (line == starLine)
        return true;
    // "Server is " is ten characters, so in the maintainer line the ten characters from index 10
    // are "Maintained". Any line with that word in that place is dropped, whatever else it says.
    if (line.mid(10, 10) == QLatin1String("Maintained"))
        return true;
    // A line shorter than eleven characters never matches the address prefix.
    return line.size() >= comparedPrefix && line.left(comparedPrefix) == webAddress.left(comparedPrefix);
}

QStringList motdEntries(const QString& text, const QString& webAddress) {
    QStringList lines = splitLines(text);
    lines.removeIf([&webAddress](const QString& line) { return isTrailerLine(line, webAddress); });
    return lines;
}

std::variant<QStringList, Failure> readMotd(const QString& path, const QString& webAddress,
                                            TextFormat* format, FileStamp* stamp) {
    auto text = readTextFile(path, format, stamp);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    return motdEntries(std::get<QString>(text), webAddress);
}

Outcome writeMotd(const QString& path, const QStringList& entries, const QString& webAddress,
                  const TextFormat& format, const ReplaceChecks& checks) {
    return writeTextFile(path, entries + motdTrailer(webAddress), format, checks);
}

} // namespace tw
