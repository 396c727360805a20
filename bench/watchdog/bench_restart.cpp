// The launcher with "Always Up" and the shipped tick and launch wait, on the stand-in server:
//  - crash -> new server process: the stand-in is killed KILLS times; the time from the kill to the
//    start of the next server process (the supervisor's processStarted);
//  - crash -> new server window: from the kill until the new process's window is on the desktop;
//    its baseline is the stand-in's own start-to-window time, started directly the same way;
//  - crash loop: a stand-in that exits at once, with the shipped brake; the starts in the first
//    LOOP seconds (120 by default).
// The kills come seconds apart, so in the first two rows every run would count as a quick exit:
// the brake is left out of those rows and measured in the third. Needs a display.
//
//   bench_restart --server HLDS_EXE [--kills N] [--loop-seconds S] [--folder DIR]
//   prints process_ms, window_ms, standin_window_ms (medians) and loop_starts
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "Controls.h"
#include "ServerBench.h"
#include "core/process/WindowLookup.h"
#include "gui/window/Form1Parts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <csignal>
#include <cstdio>

using namespace tw;
using namespace tw::bench;
using tw::test::control;

namespace {

constexpr int patienceMs = 60'000;

bool hasWindow(std::int64_t pid) {
    return pid != 0 && WindowOfProcess(platform::topLevelWindows(), pid) != 0;
}

std::unique_ptr<Form1> alwaysUpLauncher(const QString& folder, SilentPrompts& prompts, bool brake) {
    Environment env;
    env.launcherFolder = folder;
    env.prompts = &prompts;
    if (!brake)
        env.timings.brake.quickExit = std::chrono::milliseconds(0);
    auto form = std::make_unique<Form1>(std::move(env));
    form->Form_Load();
    Form1& window = *form;
    control<QComboBox>(window, "cmbMap").setEditText(QStringLiteral("de_dust2"));
    control<QCheckBox>(window, "chkServerDoc").setCheckState(Qt::Unchecked);
    control<QCheckBox>(window, "chkTime").setCheckState(Qt::Unchecked);
    control<QCheckBox>(window, "ChkAlwaysUp").setCheckState(Qt::Checked);
    form->show();
    return form;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString server = QString::fromStdString(textOption(argc, argv, "server", ""));
    const int kills = intOption(argc, argv, "kills", 20);
    const int loopSeconds = intOption(argc, argv, "loop-seconds", 120);
    const DemoFolder demo(QString::fromStdString(textOption(argc, argv, "folder", "/tmp")));
    const QString installed = demo.root() + QStringLiteral("/HalfLife/hlds.exe");
    if (!installServer(server, installed)) {
        std::fprintf(
            stderr, "usage: bench_restart --server HLDS_EXE [--kills N] [--loop-seconds S] [--folder DIR]\n");
        return 2;
    }
    SilentPrompts prompts;

    // the stand-in's own start-to-window time, started as the launcher starts it
    std::vector<double> standinWindowMs;
    for (int i = 0; i < kills; ++i) {
        platform::StartRequest request;
        request.program = installed.toStdString();
        request.workingDir = QString(demo.root() + QStringLiteral("/HalfLife")).toStdString();
        const Clock::time_point start = Clock::now();
        auto started = platform::startProcess(request);
        if (!started || !waitFor([&] { return hasWindow(started->pid); }, patienceMs))
            fail("bench_restart", "the stand-in showed no window");
        standinWindowMs.push_back(millisecondsSince(start));
        platform::terminateProcess(started->pid);
        platform::releaseProcess(*started);
    }

    std::vector<double> processMs, windowMs;
    {
        const auto form = alwaysUpLauncher(demo.root(), prompts, false);
        Supervisor& supervisor = partsOf(*form).supervisor;
        Clock::time_point started = Clock::now();
        QObject::connect(&supervisor, &Supervisor::processStarted, [&started] { started = Clock::now(); });
        control<QAction>(*form, "mnuStart").trigger();
        supervisor.watchdogTick(); // the first start at once rather than a tick later
        if (!waitFor([&] { return hasWindow(supervisor.serverPid()); }, patienceMs))
            fail("bench_restart", "the first server never came up");
        for (int kill = 1; kill <= kills; ++kill) {
            const std::int64_t crashed = supervisor.serverPid();
            const Clock::time_point killed = Clock::now();
            ::kill(pid_t(crashed), SIGKILL);
            if (!waitFor(
                    [&] {
                        const auto pid = supervisor.serverPid();
                        return pid != crashed && hasWindow(pid);
                    },
                    patienceMs))
                fail("bench_restart", "no restart after a kill");
            windowMs.push_back(millisecondsSince(killed));
            processMs.push_back(std::chrono::duration<double, std::milli>(started - killed).count());
            QTest::qWait(200); // the new server settles before the next kill
        }
        control<QAction>(*form, "mnuStop").trigger();
        waitFor([&] { return supervisor.serverPid() == 0; }, patienceMs);
    }

    int loopStarts = 0;
    {
        qputenv("TARNWICK_STANDIN_EXIT_AT_ONCE", "1");
        const auto form = alwaysUpLauncher(demo.root(), prompts, true);
        QObject::connect(&partsOf(*form).supervisor, &Supervisor::processStarted,
                         [&loopStarts] { ++loopStarts; });
        control<QAction>(*form, "mnuStart").trigger();
        partsOf(*form).supervisor.watchdogTick();
        QTest::qWait(loopSeconds * 1000);
        control<QAction>(*form, "mnuStop").trigger();
        qunsetenv("TARNWICK_STANDIN_EXIT_AT_ONCE");
    }

    report("kills", kills);
    report("process_ms", median(processMs));
    report("window_ms", median(windowMs));
    report("standin_window_ms", median(standinWindowMs));
    report("loop_starts", loopStarts);
    return 0;
}
