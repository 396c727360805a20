#pragma once
// The stand-in programs built with the tests and the start records they leave in their log.

#include <QByteArray>
#include <QString>

namespace tw::test {

// The bytes of a stand-in program, to be installed as hlds.exe or serverdoc.exe in a test folder.
QByteArray standinImage(const char* path);

// The number of start records in the stand-ins' log; -1 while a record is still being written.
qsizetype startCount(const QString& log);

// A UDP port on 127.0.0.1 that nothing listens on now, for a stand-in's -port (it answers queries there).
quint16 freeUdpPort();

} // namespace tw::test
