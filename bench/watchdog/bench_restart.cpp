// Crash -> new server window with "Always Up" at the shipped timings (5,000 ms watchdog interval,
// 3,000 ms wait for the window): the stand-in server is killed and the time until the launcher has
// recorded the new server's window is taken, KILLS times. The kills are spread evenly over the
// watchdog's rhythm (in shuffled order), so the median does not hang on where a few random kills
// happened to land. Also reports the launcher's own share: the time from the tick that starts the
// new server to the recorded window, less the 3,000 ms wait. Needs a display.
//
//   bench_restart --server HLDS_EXE [--kills N] [--folder DIR]
//   prints median_s, max_s and overhead_ms (median)
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "process/ServerControl.h"
#include "process/WindowLookup.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

using namespace tw;
using namespace tw::bench;

namespace {

// Processes events until `done` holds; false after `limitMs` (a hung launcher ends the benchmark).
template <typename Done> bool waitFor(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString server = QString::fromStdString(textOption(argc, argv, "server", ""));
    const int kills = intOption(argc, argv, "kills", 20);
    const DemoFolder demo(QString::fromStdString(textOption(argc, argv, "folder", "/tmp")));
    const QString installed = demo.root() + QStringLiteral("/HalfLife/hlds.exe");
    if (server.isEmpty() || !QFile::copy(server, installed) ||
        !QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
        std::fprintf(stderr, "usage: bench_restart --server HLDS_EXE [--kills N] [--folder DIR]\n");
        return 2;
    }
    SilentPrompts prompts;
    const auto form = loadedForm(demo.root(), prompts);
    Ui::Form1& ui = form->ui();
    ui.cmbMap->setEditText(QStringLiteral("de_dust2"));
    ui.chkServerDoc->setCheckState(Qt::Unchecked);
    ui.chkTime->setCheckState(Qt::Unchecked);
    ui.ChkAlwaysUp->setCheckState(Qt::Checked);
    form->show();

    Supervisor& supervisor = form->supervisor();
    const auto restartedAfter = [&supervisor](std::int64_t crashed) {
        return [&supervisor, crashed] {
            return supervisor.serverPid() != crashed && supervisor.serverWindow() != 0 &&
                   supervisor.serverWindow() == WindowOfProcess(platform::topLevelWindows(), supervisor.serverPid());
        };
    };
    constexpr int patienceMs = 60'000;
    ui.mnuStart->trigger();
    if (!waitFor(restartedAfter(0), patienceMs)) {
        std::fprintf(stderr, "bench_restart: the first server never came up\n");
        return 1;
    }

    const int intervalMs = form->environment().timerIntervalMs;
    std::vector<int> phasesMs;
    for (int i = 0; i < kills; ++i)
        phasesMs.push_back((2 * i + 1) * intervalMs / (2 * kills));
    std::shuffle(phasesMs.begin(), phasesMs.end(), std::mt19937(std::random_device{}()));
    // ticks that find the server up return at once, so this marks the rhythm closely enough
    Clock::time_point lastTick = Clock::now();
    QObject::connect(&form->server().Timer3(), &QTimer::timeout, [&lastTick] { lastTick = Clock::now(); });

    std::vector<double> seconds, overheadMs;
    for (int killNumber = 1; killNumber <= kills; ++killNumber) {
        const Clock::time_point previousTick = lastTick;
        waitFor([&] { return lastTick != previousTick; }, patienceMs);
        QTest::qWait(phasesMs[std::size_t(killNumber - 1)]); // this kill's moment of the rhythm
        const std::int64_t crashed = supervisor.serverPid();
        const Clock::time_point start = Clock::now();
        ::kill(pid_t(crashed), SIGKILL);
        if (!waitFor(restartedAfter(crashed), patienceMs)) {
            std::fprintf(stderr, "bench_restart: no restart after kill %d\n", killNumber);
            return 1;
        }
        seconds.push_back(millisecondsSince(start) / 1000.0);
        // the start time is taken as the restarting tick begins
        overheadMs.push_back(double(supervisor.serverStartTime().msecsTo(QDateTime::currentDateTime()) -
                                    form->environment().launchWaitMs));
    }
    ui.mnuStop->trigger();
    platform::terminateProcess(supervisor.serverPid());
    report("kills", kills);
    report("median_s", median(seconds));
    report("max_s", largest(seconds));
    report("overhead_ms", median(overheadMs));
    return 0;
}
