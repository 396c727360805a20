#pragma once

#include "core/servercfg/ServerCfgReader.h"

#include <QFile>
#include <QStringList>

namespace tw::test {

// The file the main window writes at its design-time defaults, as documented, CR LF included.
inline QByteArray designDefaultsBytes() {
    QFile file(QStringLiteral(SERVERCFG_TEST_DATA "/design-defaults.cfg"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test file %s", qPrintable(file.fileName()));
    return file.readAll();
}

inline QStringList designDefaultsLines() {
    return splitLines(QString::fromLatin1(designDefaultsBytes()));
}

// `lines` as a file of the launcher: each line followed by CR LF.
inline QByteArray crlfFile(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace tw::test
