// Crash -> new server window with "Always Up" at the shipped timings (5,000 ms watchdog interval,
// 3,000 ms wait for the window): the stand-in server is killed at a random moment of the
// watchdog's rhythm, and the time until the launcher has recorded the new server's window is
// taken, KILLS times. Needs a display.
//
//   bench_restart --server HLDS_EXE [--kills N] [--folder DIR]   prints median_s and max_s
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "process/WindowLookup.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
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

    LauncherState& state = form->state();
    const auto restartedAfter = [&state](std::int64_t crashed) {
        return [&state, crashed] {
            return state.ServerProcessId != crashed && state.ServerWindow != 0 &&
                   state.ServerWindow == WindowOfProcess(platform::topLevelWindows(), state.ServerProcessId);
        };
    };
    constexpr int patienceMs = 60'000;
    ui.mnuStart->trigger();
    if (!waitFor(restartedAfter(0), patienceMs)) {
        std::fprintf(stderr, "bench_restart: the first server never came up\n");
        return 1;
    }

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pauseMs(0, form->environment().timerIntervalMs);
    std::vector<double> seconds;
    for (int killNumber = 1; killNumber <= kills; ++killNumber) {
        QTest::qWait(pauseMs(random)); // a random moment of the watchdog's rhythm
        const std::int64_t crashed = state.ServerProcessId;
        const Clock::time_point start = Clock::now();
        ::kill(pid_t(crashed), SIGKILL);
        if (!waitFor(restartedAfter(crashed), patienceMs)) {
            std::fprintf(stderr, "bench_restart: no restart after kill %d\n", killNumber);
            return 1;
        }
        seconds.push_back(millisecondsSince(start) / 1000.0);
    }
    ui.mnuStop->trigger();
    platform::terminateProcess(state.ServerProcessId);
    report("kills", kills);
    report("median_s", median(seconds));
    report("max_s", largest(seconds));
    return 0;
}
