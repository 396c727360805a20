// StopSignals in a program of its own (the probe, a QCoreApplication), sent real signals from
// outside as systemd or an operator's kill would send them. The probe says what it was told, one
// line each, and takes commands on its standard input (StopSignalsProbe.cpp).
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

constexpr int patience = 30000; // only guards against a hanging test

class Probe {
public:
    Probe() { m_process.start(QStringLiteral(STOP_SIGNALS_PROBE), QStringList{}); }
    ~Probe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(patience);
        }
    }
    // The next line the probe printed, or "(none)" when none came.
    QString nextLine() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(patience))
                return QStringLiteral("(none)");
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    void send(int signal) { QCOMPARE_EQ(::kill(static_cast<pid_t>(m_process.processId()), signal), 0); }
    void command(const char* text) { m_process.write(QByteArray(text) + '\n'); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class tst_StopSignals : public QObject {
    Q_OBJECT
private slots:
    void reportsEachSignalInTurnAndExitsWhenItsStopIsDone_data();
    void reportsEachSignalInTurnAndExitsWhenItsStopIsDone();
    void oneWatchAtATimeAndTheSignalsGoBackWhenItEnds();
};

void tst_StopSignals::reportsEachSignalInTurnAndExitsWhenItsStopIsDone_data() {
    QTest::addColumn<int>("endSignal");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGTERM") << int{SIGTERM} << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT") << int{SIGINT} << QStringLiteral("SIGINT");
}

// Two reloads, the request to end, and one more SIGTERM while the probe is still stopping (as a
// second `systemctl stop` or an impatient operator would send): each reported once, in turn, and
// the program ends normally, with status 0, once its stop is done.
void tst_StopSignals::reportsEachSignalInTurnAndExitsWhenItsStopIsDone() {
    QFETCH(int, endSignal);
    QFETCH(QString, name);
    Probe probe;
    QCOMPARE(probe.nextLine(), QStringLiteral("ready"));
    probe.send(SIGHUP);
    QCOMPARE(probe.nextLine(), QStringLiteral("reload"));
    probe.send(SIGHUP);
    QCOMPARE(probe.nextLine(), QStringLiteral("reload"));
    probe.send(endSignal);
    QCOMPARE(probe.nextLine(), QStringLiteral("terminate ") + name);
    probe.send(SIGTERM);
    QCOMPARE(probe.nextLine(), QStringLiteral("terminate SIGTERM"));
    probe.command("done");
    QVERIFY(probe.process().waitForFinished(patience));
    QCOMPARE(probe.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.process().exitCode(), 0);
    QCOMPARE(probe.process().readAll(), QByteArray());
}

// A second watch beside the first is refused; once the first ends the signals act as before (the
// probe is ended by them), and a new watch takes them over again.
void tst_StopSignals::oneWatchAtATimeAndTheSignalsGoBackWhenItEnds() {
    Probe probe;
    QCOMPARE(probe.nextLine(), QStringLiteral("ready"));
    probe.command("second");
    QCOMPARE(probe.nextLine(), QStringLiteral("second refused"));
    probe.send(SIGHUP); // the first one still watches
    QCOMPARE(probe.nextLine(), QStringLiteral("reload"));
    probe.command("release");
    QCOMPARE(probe.nextLine(), QStringLiteral("released"));
    probe.command("watch");
    QCOMPARE(probe.nextLine(), QStringLiteral("ready"));
    probe.send(SIGHUP);
    QCOMPARE(probe.nextLine(), QStringLiteral("reload"));
    probe.command("release");
    QCOMPARE(probe.nextLine(), QStringLiteral("released"));
    probe.send(SIGTERM);
    QVERIFY(probe.process().waitForFinished(patience));
    QCOMPARE(probe.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(probe.process().readAll(), QByteArray());
}

QTEST_GUILESS_MAIN(tst_StopSignals)
#include "tst_StopSignals.moc"
