/*
 * Loads the window from a separate shared library and runs it. Two places are tried in order, next
 * to the program and then a library folder relative to it. The first candidate that exists and
 * exports the entry point takes over the program and returns its exit status. Otherwise the
 * reasons are joined into one line on stderr and 1 is returned.
 */
#include "app/OpenWindow.h"
#include "app/WindowModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <cstdio>

namespace tw {

namespace {

// Where the module may be, beside the program (the build tree) or in the installed library folder,
// relative to the program's own folder.
QStringList moduleCandidates() {
    // The program's own path is read through the /proc/self/exe link and its last component
    // dropped, so /opt/tw/bin/tarnwick gives /opt/tw/bin.
    const QString programFolder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    const QString name = QStringLiteral(TARNWICK_WINDOW_MODULE);
    // cleanPath resolves a ".." in the relative library folder against the program folder.
    return {QDir(programFolder).filePath(name),
            QDir::cleanPath(programFolder + QLatin1Char('/') +
                            QStringLiteral(TARNWICK_WINDOW_MODULE_FROM_PROGRAM) + QLatin1Char('/') + name)};
}

} // namespace

int openWindow(int argc, char** argv) {
    QStringList failures;
    for (const QString& candidate : moduleCandidates()) {
        // Candidates that do not exist are skipped without a reason; only load or resolve failures
        // are recorded.
        if (!QFileInfo::exists(candidate))
            continue;
        QLibrary module(candidate);
        if (const auto run = reinterpret_cast<TarnwickRunWindow>(module.resolve(tarnwickRunWindowName)))
            return run(argc, argv);
        failures << module.errorString();
    }
    // An empty list here means neither candidate existed.
    if (failures.isEmpty())
        failures << QStringLiteral("%1 not found beside the program or in %2")
                        .arg(QStringLiteral(TARNWICK_WINDOW_MODULE),
                             QStringLiteral(TARNWICK_WINDOW_MODULE_FROM_PROGRAM));
    std::fprintf(
        stderr,
        "tarnwick: cannot open the window: %s\n(tarnwick status|start|stop|restart work without it)\n",
        qPrintable(failures.join(QStringLiteral("; "))));
    return 1;
}

} // namespace tw
