// A server that always hangs is braked as one that always crashes: each hang restart counts as a
// quick exit, and after three the restarts wait.
#include "core/process/RunStateText.h"
#include "core/process/Supervisor.h"
#include "core/supervision/HangRestart.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tw;
using namespace std::chrono_literals;

class tst_HangBrake : public QObject {
    Q_OBJECT
private slots:
    void alwaysHangingServerIsBraked();
};

void tst_HangBrake::alwaysHangingServerIsBraked() {
    // a port nobody answers on: the "server" (sleep) never answers a query
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 silentPort = probe.localPort();
    probe.close();
    QTemporaryDir folder;

    SupervisorSetup setup;
    setup.timings.tick = 50ms;
    setup.timings.launchWait = 10ms;
    setup.timings.stopGrace = 2000ms;
    setup.timings.brake.firstWait = 600'000ms;
    setup.halfLifePath = [&folder] { return folder.path(); };
    setup.serverStart = [] {
        platform::StartRequest request;
        request.program = "sleep";
        request.args = {"600"};
        return ServerStart{request, {}};
    };
    Supervisor supervisor(setup);
    HangRestart hangs(supervisor, {50, 20, 200}, [silentPort] { return silentPort; });
    hangs.setEnabled(true);
    QSignalSpy starts(&supervisor, &Supervisor::processStarted);
    QSignalSpy ends(&supervisor, &Supervisor::serverEnded);
    QSignalSpy states(&supervisor, &Supervisor::stateTextChanged);

    supervisor.operatorStart(Supervisor::StartMode::KeepUp);
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 3, 30000);
    for (int i = 0; i < ends.size(); ++i) {
        const auto end = ends.at(i).at(0).value<ServerEnd>();
        QCOMPARE(end.reason, ServerEndReason::Hung);
        QCOMPARE(end.quickExits, i + 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(states.constLast().at(0).toString(), restartingText(600'000ms, 3), 5000);
    QCOMPARE(starts.size(), 3); // the fourth start waits for the brake

    supervisor.stop();
    supervisor.refresh();
    QVERIFY(!supervisor.serverUp());
}

QTEST_MAIN(tst_HangBrake)
#include "tst_HangBrake.moc"
