// An update of the server whose SteamCMD (the stand-in) prints 10,000 progress lines: the launcher's
// own CPU time for the whole update (copying the operator's files aside, reading every
// line, putting the files back), against the CPU time `cat` needs to copy the same output into a
// file. The stand-in's own CPU is in neither. BENCH_LINES (environment) changes the number of lines.
#include "BenchTiming.h"
#include "core/steamcmd/ServerUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace tw;
using namespace tw::bench;

namespace {

const int lineCount = qEnvironmentVariableIntValue("BENCH_LINES") > 0
                          ? qEnvironmentVariableIntValue("BENCH_LINES")
                          : 10000;

double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

// The launcher's CPU milliseconds for one update of `folder`.
double updateMs(const QString& folder) {
    ServerUpdate update;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&update, &ServerUpdate::finished, &loop, [&](const ServerUpdateResult& result) {
        ok = result.ok;
        loop.quit();
    });
    ServerUpdateRequest request;
    request.steamCmd = QStringLiteral(STANDIN_STEAMCMD);
    request.folder = folder;
    const double before = cpuMs(RUSAGE_SELF);
    update.start(request);
    if (update.running())
        loop.exec();
    const double spent = cpuMs(RUSAGE_SELF) - before;
    if (!ok) {
        std::fprintf(stderr, "bench_steamcmd_update: the update failed\n");
        std::exit(1);
    }
    return spent;
}

double catRunMs(const QString& lines, const QString& copy) {
    const double before = cpuMs(RUSAGE_CHILDREN);
    runCommandsMs({{"sh", "-c", "exec cat \"$0\" > \"$1\"", lines.toStdString(), copy.toStdString()}});
    return cpuMs(RUSAGE_CHILDREN) - before;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = intOption(argc, argv, "--runs", 11);
    qputenv("STEAMCMD_STANDIN_PROGRESS", QByteArray::number(lineCount));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("hl"));
    // installed once; the operator's server.cfg differs from what the install left
    QProcess install;
    install.setStandardOutputFile(dir.filePath(QStringLiteral("lines.txt")));
    install.start(QStringLiteral(STANDIN_STEAMCMD),
                  {QStringLiteral("+force_install_dir"), folder, QStringLiteral("+login"),
                   QStringLiteral("anonymous"), QStringLiteral("+app_update"), QStringLiteral("90"),
                   QStringLiteral("+quit")});
    if (!install.waitForFinished(60000))
        return 1;
    QFile cfg(folder + QStringLiteral("/cstrike/server.cfg"));
    if (!cfg.open(QIODevice::WriteOnly))
        return 1;
    cfg.write("hostname \"the operator's\"\n");
    cfg.close();

    std::vector<double> ours, baseline;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(updateMs(folder));
        baseline.push_back(
            catRunMs(dir.filePath(QStringLiteral("lines.txt")), dir.filePath(QStringLiteral("copy.txt"))));
    }
    report("ours_ms", median(ours));
    report("baseline_ms", median(baseline));
    return 0;
}
