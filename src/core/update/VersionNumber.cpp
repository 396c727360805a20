/*
 * Reads a version file's first field and compares versions by the value of their leading numbers,
 * ignoring any text after the number.
 */
#include "core/update/VersionNumber.h"

#include "core/text/FieldReader.h"
#include "core/text/LeadingNumber.h"

namespace tw {

std::optional<QString> versionText(const QString& fileText) {
    const QStringList fields = readFields(fileText);
    if (fields.isEmpty() || fields.first().isEmpty())
        return std::nullopt;
    return fields.first();
}

double versionNumber(const QString& text) {
    const QString number = leadingNumberText(text, {.decimal = true});
    if (number.isEmpty())
        return 0;
    // QString's conversion ignores the system locale, so "1.5" means the same everywhere
    return number.toDouble();
}

bool sameVersion(const QString& client, const QString& server) {
    // Two texts that start with no number both give 0, so "beta" and "alpha" count as the same
    // version.
    return versionNumber(client) == versionNumber(server);
}

} // namespace tw
