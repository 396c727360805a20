#pragma once
// What the benchmarks that run the stand-in server under the launcher share.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace tw::bench {

// Processes events until `done` holds, looking every `pollMs`; false after `limitMs` (a launcher
// that never gets there ends the benchmark).
template <typename Done> bool waitFor(Done done, int limitMs, int pollMs = 1) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(pollMs);
    }
    return true;
}

// The stand-in `server` copied to `installed`, executable by its owner; false when that fails.
inline bool installServer(const QString& server, const QString& installed) {
    return !server.isEmpty() && QFile::copy(server, installed) &&
           QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// Ends the benchmark `program` with `what` on standard error.
[[noreturn]] inline void fail(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(1);
}

} // namespace tw::bench
