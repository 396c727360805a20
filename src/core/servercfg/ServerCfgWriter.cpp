#include "core/servercfg/ServerCfgWriter.h"

#include "core/files/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tw {

namespace {

QString writableText(const FieldValues& values, const char* control) {
    QString text = values.texts.value(QString::fromLatin1(control));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString commentedIf(bool commented, const QString& line) {
    return commented ? QStringLiteral("//") + line : line;
}

QString renderRow(const ServerVariableRow& row, const FieldValues& values) {
    const QString literal = QString::fromLatin1(row.literal);
    const int number = values.numbers.value(QString::fromLatin1(row.source));
    switch (row.form) {
    case ValueForm::None:
        return literal;
    case ValueForm::Text:
        return literal + writableText(values, row.source);
    case ValueForm::QuotedText:
        return literal + QLatin1Char('"') + writableText(values, row.source) + QLatin1Char('"');
    case ValueForm::Password: {
        const QString password = writableText(values, row.source);
        return commentedIf(isBlankText(password), literal + password);
    }
    case ValueForm::Switch:
    case ValueForm::Mode:
        return literal + signedNumberForm(number);
    case ValueForm::CommentedWhenSet:
        return commentedIf(number != 0, literal);
    case ValueForm::CommentedWhenClear:
        return commentedIf(number == 0, literal);
    }
    return literal;
}

// Whether the file at `path` holds something the launcher did not write: it has content and its
// first line is not the launcher's first line.
std::variant<bool, Failure> holdsForeignContent(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    const auto text = readTextFile(path);
    if (const Failure* failure = std::get_if<Failure>(&text))
        return *failure;
    const QString& content = std::get<QString>(text);
    if (content.isEmpty())
        return false;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    return content.section(lineBreak, 0, 0) != serverCfgFirstLine();
}

Outcome copyBytes(const QString& from, const QString& to) {
    const auto bytes = readFileBytes(from);
    if (const Failure* failure = std::get_if<Failure>(&bytes))
        return *failure;
    Outcome failure = writeFileBytes(to, std::get<QByteArray>(bytes));
    if (failure) {
        const QString why = failure->detail.isEmpty() ? QString() : QStringLiteral(": ") + failure->detail;
        failure->detail = QStringLiteral("keeping a copy as ") + to + why;
    }
    return failure;
}

} // namespace

QStringList renderServerCfg(const FieldValues& values) {
    QStringList lines;
    for (const ServerVariableRow& row : serverVariableTable())
        lines << renderRow(row, values);
    return lines;
}

Outcome writeServerCfgFile(const QString& path, const QStringList& lines, const TextFormat& format) {
    const auto foreign = holdsForeignContent(path);
    if (const Failure* failure = std::get_if<Failure>(&foreign))
        return *failure;
    if (std::get<bool>(foreign)) {
        if (Outcome failure = copyBytes(path, path + QStringLiteral(".bak")))
            return failure;
    }
    return writeTextFile(path, lines, format);
}

} // namespace tw
