#pragma once
// The processes a test has started that have not ended.

#include <QString>
#include <cstdint>
#include <vector>

namespace tw::test {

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
