/*
 * Builds server.cfg as one line per row of serverVariableTable and writes it. Before writing, a
 * file whose first line is not serverCfgFirstLine() is copied to the same name plus ".bak". A
 * failed check or copy returns its Failure and leaves the file as it was.
 */
#include "servercfg/ServerCfgWriter.h"

#include "app/TextFile.h"

#include <QFile>
#include <QStringDecoder>

namespace tw {

namespace {

// Line breaks are removed so a typed value cannot split its row into two cfg lines.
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
    // Read for every row, though only the switch, mode and commented forms use it.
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
        // A password for which isBlankText holds leaves its line commented out.
        return commentedIf(isBlankText(password), literal + password);
    }
    case ValueForm::Switch:
    case ValueForm::Mode:
        return literal + signedNumberForm(number);
    case ValueForm::CommentedWhenSet:
        // CommentedWhenSet comments the line for any nonzero number; CommentedWhenClear comments
        // it only for 0.
        return commentedIf(number != 0, literal);
    case ValueForm::CommentedWhenClear:
        return commentedIf(number == 0, literal);
    }
    return literal;
}

// Whether the file at `path` holds something the launcher did not write: it has content and its
// first line is not the launcher's first line.
std::variant<bool, Failure> holdsForeignContent(const QString& path) {
    QFile file(path);
    // A missing or empty file counts as the launcher's own, so nothing is backed up.
    if (!file.exists() || file.size() == 0)
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return Failure{FailureKind::CannotOpen, file.errorString()};
    QStringDecoder decode(QStringConverter::System);
    QString firstLine = decode(file.readLine());
    // Both \n and \r are chopped so a CRLF first line still matches.
    while (firstLine.endsWith(QLatin1Char('\n')) || firstLine.endsWith(QLatin1Char('\r')))
        firstLine.chop(1);
    return firstLine != serverCfgFirstLine();
}

Outcome copyBytes(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return Failure{FailureKind::CannotOpen, source.errorString()};
    Outcome failure = writeFileBytes(to, source.readAll());
    if (failure) {
        // With detail "Access denied" and `to` "server.cfg.bak" this gives "keeping a copy as
        // server.cfg.bak: Access denied"; an empty detail adds no colon.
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

Outcome writeServerCfgFile(const QString& path, const QStringList& lines) {
    const auto foreign = holdsForeignContent(path);
    if (const Failure* failure = std::get_if<Failure>(&foreign))
        return *failure;
    if (std::get<bool>(foreign)) {
        if (Outcome failure = copyBytes(path, path + QStringLiteral(".bak")))
            return failure;
    }
    return writeTextFile(path, lines);
}

} // namespace tw
