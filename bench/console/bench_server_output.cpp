// 100,000 lines of server output: the launcher's CPU time to read them from the captured pipe,
// write the run log and show them in the open "Server Console", against the CPU time `cat` needs
// to copy the same lines into a file. The writer in both cases is `cat` of one prepared file. Each
// run lasts until the console shows the run's last line and has drawn it, so it counts its own
// showing (the console shows a burst a moment after it begins).
#include "BenchTiming.h"
#include "core/process/ServerOutputCapture.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/ServerConsole.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tw;
using namespace tw::bench;

namespace {

constexpr int lineCount = 100000;

QString lineText(int number) {
    return QStringLiteral("L %1 server output line of a typical length").arg(number);
}

// The launcher's CPU milliseconds for one run of `cat lines` through the captured pipe.
double launcherRunMs(const QString& lines, const QString& logs, ServerConsole& console,
                     const QString& lastLine) {
    ServerOutputCapture capture{ServerLogFolder(logs)};
    QObject::connect(&capture, &ServerOutputCapture::runStarted, &console, &ServerConsole::beginRun);
    QObject::connect(&capture, &ServerOutputCapture::received, &console, &ServerConsole::appendOutput);
    bool ended = false;
    QObject::connect(&capture, &ServerOutputCapture::outputEnded, [&ended] { ended = true; });

    platform::StartRequest request;
    request.program = "cat";
    request.args = {lines.toStdString()};
    request.captureOutput = true;
    const double before = cpuMs(CpuOf::ThisProcess);
    auto process = platform::startProcess(request);
    if (!process) {
        std::fprintf(stderr, "bench_server_output: cannot start cat\n");
        std::exit(1);
    }
    capture.beginRun(process->output, QDateTime::currentDateTime());
    // until the output has ended and the console shows its last line, then draws it
    const ConsoleLines& shown = console.lines();
    while (!ended || shown.rowCount() == 0 || shown.line(shown.rowCount() - 1) != lastLine)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const double spent = cpuMs(CpuOf::ThisProcess) - before;
    capture.endRun();
    while (!platform::processHasEnded(*process))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    platform::releaseProcess(*process);
    // a line of the launcher's own last, shown and drawn before the next run begins, so that the
    // next run's last line is seen to come
    console.noteEvent(QStringLiteral("run measured"));
    console.endRun();
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    return spent;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = intOption(argc, argv, "--runs", 11);
    QTemporaryDir folder;
    const QString lines = folder.filePath(QStringLiteral("lines.txt"));
    {
        QFile file(lines);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 1; i <= lineCount; ++i)
            file.write(lineText(i).toUtf8() + '\n');
    }
    ServerConsole console(folder.filePath(QStringLiteral("logs")));
    console.show();

    std::vector<double> ours, baseline;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(
            launcherRunMs(lines, folder.filePath(QStringLiteral("logs")), console, lineText(lineCount)));
        baseline.push_back(
            catCopyCpuMs(lines.toStdString(), folder.filePath(QStringLiteral("copy.txt")).toStdString()));
    }
    report("ours_ms", median(ours));
    report("baseline_ms", median(baseline));
    return 0;
}
