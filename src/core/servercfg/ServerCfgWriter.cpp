/*
 * Renders the field values into server.cfg lines, one per table row, and writes them through the
 * shared text-file writer. The writer is asked to keep a backup when the old file holds content
 * the launcher did not write.
 */
#include "core/servercfg/ServerCfgWriter.h"

#include "core/files/TextFile.h"

#include <QRegularExpression>

namespace tw {

namespace {

QString writableText(const FieldValues& values, const char* field) {
    QString text = values.texts.value(QString::fromLatin1(field));
    // Line breaks are stripped so a value cannot spill onto an extra line and shift every later
    // row, which the reader pairs by position.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString commentedIf(bool commented, const QString& line) {
    return commented ? QStringLiteral("//") + line : line;
}

QString renderRow(const ServerVariableRow& row, const FieldValues& values) {
    const QString literal = QString::fromLatin1(row.literal);
    // A field with no stored number reads as 0.
    const int number = values.numbers.value(QString::fromLatin1(row.field));
    switch (row.form) {
    case ValueForm::None:
        return literal;
    case ValueForm::Text:
        return literal + writableText(values, row.field);
    case ValueForm::QuotedText:
        return literal + QLatin1Char('"') + writableText(values, row.field) + QLatin1Char('"');
    case ValueForm::Password: {
        const QString password = writableText(values, row.field);
        // A blank password puts the line behind //, so no empty rcon_password is set from it.
        return commentedIf(isBlankText(password), literal + password);
    }
    case ValueForm::Switch:
    case ValueForm::Mode:
        return literal + signedNumberForm(number);
    case ValueForm::CommentedWhenSet:
        // CommentedWhenSet leaves the line live only when the number is 0, and CommentedWhenClear
        // only when the number is nonzero.
        return commentedIf(number != 0, literal);
    case ValueForm::CommentedWhenClear:
        return commentedIf(number == 0, literal);
    }
    return literal;
}

// Whether `bytes`, the old server.cfg, hold something the launcher did not write: they have content
// and their first line is not the launcher's first line.
bool holdsForeignContent(const QByteArray& bytes) {
    const QString content = decodeText(bytes).text;
    // An empty old file has nothing to lose, so it gets no backup.
    if (content.isEmpty())
        return false;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    // Only the text before the first CR or LF is compared, so CR LF line ends still match the
    // launcher's first line.
    return content.section(lineBreak, 0, 0) != serverCfgFirstLine();
}

} // namespace

QStringList renderServerCfg(const FieldValues& values) {
    QStringList lines;
    for (const ServerVariableRow& row : serverVariableTable())
        lines << renderRow(row, values);
    return lines;
}

Outcome writeServerCfgFile(const QString& path, const QStringList& lines, const TextFormat& format,
                           FileStamp* stamp, ChangedOnDisk whenChanged) {
    ReplaceChecks checks;
    checks.stamp = stamp;
    checks.whenChanged = whenChanged;
    checks.keepBackup = holdsForeignContent;
    return writeTextFile(path, lines, format, checks);
}

} // namespace tw
