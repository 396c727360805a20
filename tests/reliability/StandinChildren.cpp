/*
 * Lists this process's live children by reading each /proc/PID/stat, then counts them by name.
 */
#include "StandinChildren.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace tw::test {

std::vector<ChildProcess> runningChildren() {
    std::vector<ChildProcess> children;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const std::int64_t pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold blanks and parentheses
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        // The last ')' is used because the name itself may contain parentheses.
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skipping ") " makes rest[0] the state and rest[1] the parent pid. Zombie (Z) and dead
        // (X) entries are dropped, and the parent must match this process's pid as text.
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() < 2 || rest[0] == "Z" || rest[0] == "X" || rest[1] != self.toLatin1())
            continue;
        children.push_back({pid, QString::fromUtf8(stat.mid(open + 1, close - open - 1))});
    }
    return children;
}

int runningChildrenNamed(const QString& name) {
    int count = 0;
    for (const ChildProcess& child : runningChildren())
        count += child.name == name ? 1 : 0;
    return count;
}

} // namespace tw::test
