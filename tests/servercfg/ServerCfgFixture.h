#pragma once

#include "servercfg/ServerCfgReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace tw::test {

// The file the main window writes at its design-time defaults, as documented, CR LF included.
inline QByteArray designDefaultsBytes()
{
    QFile file(QStringLiteral(TARNWICK_TEST_DATA "/servercfg/design-defaults.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList designDefaultsLines()
{
    return splitLines(QString::fromLatin1(designDefaultsBytes()));
}

// `lines` as a file of the launcher: each line followed by CR LF.
inline QByteArray crlfFile(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace tw::test
