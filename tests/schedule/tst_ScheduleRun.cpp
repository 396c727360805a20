// The schedule on the real main window with a clock the test sets: the armed schedule starts the
// stand-in server through the watchdog when it opens and stops it when it closes, and leaves a
// server it did not start alone.
#include "StandinLog.h"
#include "TestSupport.h"
#include "core/process/ProcessKill.h"
#include "core/process/WindowLookup.h"
#include "gui/process/ServerControl.h"
#include "gui/schedule/Scheduler.h"
#include "platform/Platform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int generousWaitMs = 60'000; // a loaded machine may take long to show a window

// Wednesday, 10 January 2024, at the given time.
QDateTime wednesdayAt(int hour, int minute) {
    return QDateTime(QDate(2024, 1, 10), QTime(hour, minute));
}

bool serverRuns(std::int64_t pid) {
    const std::vector<std::int64_t> servers =
        processesNamed(platform::runningProcesses(), QStringLiteral("hlds.exe"));
    return std::find(servers.begin(), servers.end(), pid) != servers.end();
}

} // namespace

class tst_ScheduleRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensStartsAndClosesStops();
    void leavesAServerItDidNotStartAlone();

private:
    // Wednesday allowed from 8:00 to 17:00, schedule enabled, a starting map chosen.
    void setWednesdayEightToFive();
    // The stand-in servers started during this test, oldest first.
    std::vector<tw::standin::StartRecord> startRecords() const {
        return tw::standin::readStartRecords(m_log.toStdString());
    }

    DemoCopy m_demo;
    QString m_log;
    RecordingPrompts m_prompts;
    QDateTime m_clock;
    std::unique_ptr<Form1> m_form;
};

void tst_ScheduleRun::init() {
    QVERIFY(m_demo.isValid());
    const QString server = m_demo.halfLife() + QStringLiteral("/hlds.exe");
    QFile::remove(server);
    QVERIFY(QFile::copy(QStringLiteral(STANDIN_HLDS), server));
    QVERIFY(QFile::setPermissions(server, QFile::permissions(server) | QFileDevice::ExeOwner));
    m_log = m_demo.root() + QStringLiteral("/standin.log");
    QFile::remove(m_log);
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_log));

    m_prompts = {};
    m_clock = wednesdayAt(7, 59);
    Environment env;
    env.now = [this] { return m_clock; };
    env.timings.tick = std::chrono::milliseconds(200);
    env.timings.launchWait =
        std::chrono::milliseconds(8000); // room for a loaded machine to show the new window
    m_form = makeForm(m_demo.root(), m_prompts, env);
    m_form->Form_Load();
    m_form->show();
    QVERIFY2(m_prompts.messages.empty(), qPrintable(m_prompts.texts().join(u'\n')));
}

void tst_ScheduleRun::cleanup() {
    m_form.reset();
    for (const tw::standin::StartRecord& server : startRecords())
        platform::terminateProcess(server.pid);
}

void tst_ScheduleRun::setWednesdayEightToFive() {
    control<QCheckBox>(*m_form, "chkWednesday").click();
    control<QComboBox>(*m_form, "cmbStartHour").setEditText(QStringLiteral(" 8"));
    control<QComboBox>(*m_form, "cmbStopHour").setEditText(QStringLiteral("17"));
    control<QComboBox>(*m_form, "cmbMap").setEditText(QStringLiteral("de_dust2"));
    control<QCheckBox>(*m_form, "chkTime").setCheckState(Qt::Checked);
}

void tst_ScheduleRun::opensStartsAndClosesStops() {
    setWednesdayEightToFive();
    Supervisor& supervisor = partsOf(*m_form).supervisor;

    control<QAction>(*m_form, "mnuStart").trigger();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarnwick: Running"));
    QVERIFY(supervisor.schedules());

    // before the window: nothing armed, nothing started, no uptime
    partsOf(*m_form).scheduler.Timer2_Timer();
    QVERIFY(!supervisor.keepsUp());
    QVERIFY(control<QLabel>(*m_form, "lblUptime").text().isEmpty());
    QVERIFY(startRecords().empty());

    // the window opens: the watchdog is armed and starts the server
    m_clock = wednesdayAt(8, 0);
    QTRY_VERIFY_WITH_TIMEOUT(supervisor.keepsUp(), generousWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(partsOf(*m_form).supervisor.serverWindow() != 0, generousWaitMs);
    QCOMPARE(FindWindowByTitle(serverWindowSearchText()), partsOf(*m_form).supervisor.serverWindow());
    QCOMPARE(startRecords().size(), std::size_t(1));
    const std::int64_t server = startRecords().front().pid;
    QVERIFY(serverRuns(server));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarnwick: Running"));

    // open and running: further ticks keep the one server and show its uptime
    m_clock = wednesdayAt(12, 30);
    partsOf(*m_form).scheduler.Timer2_Timer();
    partsOf(*m_form).server.Timer3_Timer();
    QCOMPARE(startRecords().size(), std::size_t(1));
    QVERIFY(!control<QLabel>(*m_form, "lblUptime").text().isEmpty());
    QCOMPARE(control<QLabel>(*m_form, "lblUptime").text(), supervisor.uptimeText());

    // the window closes: the server is stopped and the schedule stays armed
    m_clock = wednesdayAt(17, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->windowTitle(), QStringLiteral("Tarnwick: Idle"), generousWaitMs);
    QCOMPARE(partsOf(*m_form).supervisor.serverWindow(), std::uintptr_t(0));
    QVERIFY(!supervisor.keepsUp());
    QVERIFY(supervisor.schedules());
    QTRY_VERIFY_WITH_TIMEOUT(!serverRuns(server), generousWaitMs);
    partsOf(*m_form).scheduler.Timer2_Timer();
    QVERIFY(control<QLabel>(*m_form, "lblUptime").text().isEmpty());
}

void tst_ScheduleRun::leavesAServerItDidNotStartAlone() {
    // this folder's hlds.exe, run by hand before the start
    const auto pid =
        platform::startProgram(QString(m_demo.halfLife() + QStringLiteral("/hlds.exe")).toStdString(), {},
                               m_demo.halfLife().toStdString(), platform::WindowShow::NormalFocus);
    QVERIFY(pid.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(FindWindowByTitle(serverWindowSearchText()) != 0, generousWaitMs);

    setWednesdayEightToFive();
    m_clock = wednesdayAt(9, 0);
    control<QAction>(*m_form, "mnuStart").trigger();

    // open, but this folder's server runs: nothing is started beside it
    partsOf(*m_form).scheduler.Timer2_Timer();
    QVERIFY(!partsOf(*m_form).supervisor.keepsUp());

    // closed, but the launcher did not start that server: nothing is stopped
    m_clock = wednesdayAt(18, 0);
    partsOf(*m_form).scheduler.Timer2_Timer();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarnwick: Running"));
    QVERIFY(serverRuns(*pid));
    QCOMPARE(startRecords().size(), std::size_t(1)); // the one started here
}

QTEST_MAIN(tst_ScheduleRun)
#include "tst_ScheduleRun.moc"
