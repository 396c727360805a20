// The launcher with "Always Up" and "Restart If Hung" at the shipped timings (60 s grace, a query
// every 15 s, hung after 60 s without an answer, the shipped stop grace), on the console stand-in
// installed as hlds_linux: once the grace is over and the server has answered its first query, it
// is stopped with SIGSTOP, so it no longer answers. Measured: from that moment until the next
// server process starts (the supervisor's processStarted). HANGS cycles, each on the server the
// previous one started. Takes about two minutes per cycle by nature.
//
//   bench_hang_restart --server HLDS_LINUX [--hangs N] [--folder DIR]
//   prints hangs, restart_s (median) and slowest_s
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "Controls.h"
#include "ServerBench.h"
#include "core/process/Supervisor.h"
#include "gui/window/Form1Parts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUdpSocket>
#include <csignal>
#include <cstdio>

using namespace tw;
using namespace tw::bench;
using tw::test::control;

namespace {

constexpr int patienceMs = 300'000; // far beyond the goal: only a launcher that never restarts

// A UDP port nothing on this machine listens on now, so no other server answers for ours.
quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString server = QString::fromStdString(textOption(argc, argv, "server", ""));
    const int hangs = intOption(argc, argv, "hangs", 2);
    const DemoFolder demo(QString::fromStdString(textOption(argc, argv, "folder", "/tmp")));
    const QString installed = demo.root() + QStringLiteral("/HalfLife/hlds_linux");
    if (hangs < 1 || !installServer(server, installed)) {
        std::fprintf(stderr, "usage: bench_hang_restart --server HLDS_LINUX [--hangs N] [--folder DIR]\n");
        return 2;
    }

    SilentPrompts prompts;
    Environment env;
    env.launcherFolder = demo.root();
    env.prompts = &prompts;
    env.serverLogFolder = demo.root() + QStringLiteral("/server-logs");
    const auto form = std::make_unique<Form1>(std::move(env));
    form->Form_Load();
    control<QLineEdit>(*form, "txtPort").setText(QString::number(freeUdpPort()));
    control<QComboBox>(*form, "cmbMap").setEditText(QStringLiteral("de_dust2"));
    control<QCheckBox>(*form, "chkServerDoc").setCheckState(Qt::Unchecked);
    control<QCheckBox>(*form, "chkTime").setCheckState(Qt::Unchecked);
    control<QCheckBox>(*form, "ChkAlwaysUp").setCheckState(Qt::Checked);
    control<QCheckBox>(*form, "chkRestartIfHung").setChecked(true);
    const QLabel& status = control<QLabel>(*form, "lblServerStatus");
    form->show();

    Supervisor& supervisor = partsOf(*form).supervisor;
    Clock::time_point started = Clock::now();
    int starts = 0;
    QObject::connect(&supervisor, &Supervisor::processStarted, [&] {
        started = Clock::now();
        ++starts;
    });
    control<QAction>(*form, "mnuStart").trigger();
    supervisor.watchdogTick(); // the first start at once rather than a tick later

    std::vector<double> restartS;
    for (int hang = 0; hang < hangs; ++hang) {
        // the first answer comes when the grace is over and the first query is sent
        if (!waitFor([&] { return starts == hang + 1 && !status.text().isEmpty(); }, patienceMs, 5))
            fail("bench_hang_restart", "the server never answered after its grace period");
        const std::int64_t pid = supervisor.serverPid();
        const Clock::time_point silent = Clock::now();
        ::kill(pid_t(pid), SIGSTOP);
        if (!waitFor([&] { return starts == hang + 2; }, patienceMs, 5)) {
            ::kill(pid_t(pid), SIGKILL); // never leave a stopped server behind
            fail("bench_hang_restart", "the hung server was not started again");
        }
        restartS.push_back(std::chrono::duration<double>(started - silent).count());
    }

    control<QAction>(*form, "mnuStop").trigger();
    waitFor([&] { return supervisor.serverPid() == 0; }, patienceMs, 5);

    report("hangs", hangs);
    report("restart_s", median(restartS));
    report("slowest_s", largest(restartS));
    return 0;
}
