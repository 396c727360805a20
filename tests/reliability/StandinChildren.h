#pragma once
// What the stand-in servers a test's launcher started are doing: their start records and the
// processes the test process has started and that have not ended.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tw::test {

// The stand-in hlds.exe built with the tests.
QByteArray standinServerImage();

// The number of start records in the stand-ins' log; -1 while a record is still being written.
qsizetype startCount(const QString& log);

// Children of this process that are still running (ended ones waiting to be collected are left
// out), by image name.
struct ChildProcess {
    std::int64_t pid;
    QString name;
};
std::vector<ChildProcess> runningChildren();
// How many of them are called `name`.
int runningChildrenNamed(const QString& name);

} // namespace tw::test
