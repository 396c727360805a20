/*
 * Reads and writes mapcycle.txt. Storage is left to readTextFile and writeTextFile, and readFields
 * splits the text into map names.
 */
#include "core/editors/MapCycleFile.h"

#include "core/text/FieldReader.h"

namespace tw {

QStringList mapCycleNames(const QString& text) {
    return readFields(text);
}

std::variant<QStringList, Failure> readMapCycle(const QString& path, TextFormat* format, FileStamp* stamp) {
    auto text = readTextFile(path, format, stamp);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    return mapCycleNames(std::get<QString>(text));
}

Outcome writeMapCycle(const QString& path, const QStringList& names, const TextFormat& format,
                      const ReplaceChecks& checks) {
    return writeTextFile(path, names, format, checks);
}

// For "de_dust2.bsp" this gives "de_dust2". A name with no dot comes back whole, and one that
// starts with a dot gives an empty name.
QString mapNameOfFile(const QString& fileName) {
    return fileName.section(QLatin1Char('.'), 0, 0);
}

} // namespace tw
