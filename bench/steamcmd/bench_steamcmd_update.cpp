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

using namespace tw;
using namespace tw::bench;

namespace {

const int lineCount = qEnvironmentVariableIntValue("BENCH_LINES") > 0
                          ? qEnvironmentVariableIntValue("BENCH_LINES")
                          : 10000;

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
    const double before = cpuMs(CpuOf::ThisProcess);
    update.start(request);
    if (update.running())
        loop.exec();
    const double spent = cpuMs(CpuOf::ThisProcess) - before;
    if (!ok) {
        std::fprintf(stderr, "bench_steamcmd_update: the update failed\n");
        std::exit(1);
    }
    return spent;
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
        baseline.push_back(catCopyCpuMs(dir.filePath(QStringLiteral("lines.txt")).toStdString(),
                                        dir.filePath(QStringLiteral("copy.txt")).toStdString()));
    }
    report("ours_ms", median(ours));
    report("baseline_ms", median(baseline));
    return 0;
}
