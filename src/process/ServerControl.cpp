/*
 * Drives the dedicated server from the main window: the constructor wires menu actions and buttons
 * to handlers, and the start handler picks ServerDoc, the schedule, the watchdog or an immediate
 * start. Every start goes through startCall, which reports failures and then returns 0.
 * LaunchServer records the start time, process id and, after a wait, the server's window in the
 * launcher state, which the watchdog compares with the window found by title. Stopping switches
 * both timers off and ends processes by image name.
 */
#include "process/ServerControl.h"

#include "app/Form1.h"
#include "process/ElapsedTime.h"
#include "process/ProcessKill.h"
#include "process/ProgramStart.h"
#include "process/TimeOut.h"
#include "process/TimerSwitch.h"
#include "process/WindowLookup.h"
#include "schedule/Scheduler.h"
#include "tray/TrayWiring.h"
#include "ui_Form1.h"

#include <QTimer>

namespace tw {

namespace {
const QString serverImageName = QStringLiteral("hlds.exe");
const QString serverWindowTitle = QStringLiteral("HLDS");
} // namespace

ServerControl::ServerControl(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_timer3(new QTimer(this)) {
    // The watchdog interval comes from the environment; the timer is not started here.
    m_timer3->setInterval(m_form.environment().timerIntervalMs);
    connect(m_timer3, &QTimer::timeout, this, &ServerControl::Timer3_Timer);
    Ui::Form1& ui = m_form.ui();
    connect(ui.mnuStart, &QAction::triggered, this, &ServerControl::mnuStart_Click);
    connect(ui.mnuStop, &QAction::triggered, this, &ServerControl::mnuStop_Click);
    connect(ui.Command2, &QPushButton::clicked, this, &ServerControl::Command2_Click);
    connect(ui.Command3, &QPushButton::clicked, this, &ServerControl::Command3_Click);
}

QTimer& ServerControl::Timer3() {
    return *m_timer3;
}

ServerLaunchValues ServerControl::launchValues() const {
    const Ui::Form1& ui = m_form.ui();
    ServerLaunchValues values;
    values.halfLifePath = m_form.state().HalfLifePath;
    values.port = ui.txtPort->text();
    values.players = ui.txtPlayers->text();
    values.map = ui.cmbMap->currentText();
    values.heapSize = ui.txtHeapSize->text();
    values.serverDocFolder = ui.txtServerDoc->text();
    values.lan = ui.chkLan->checkState();
    return values;
}

void ServerControl::showRunState(const QString& caption) {
    m_form.setWindowTitle(caption);
    m_form.tray().ChangeToolTip(caption);
}

void ServerControl::mnuStart_Click() {
    Ui::Form1& ui = m_form.ui();
    if (ui.cmbMap->currentText().isEmpty()) {
        askForStartingMap();
        return;
    }
    showRunState(QStringLiteral("Tarnwick: Running"));
    // The checks run in order, so ServerDoc wins over the schedule and the schedule over the
    // watchdog; chkTime counts as on when checked or partly checked.
    if (ui.chkServerDoc->checkState() == Qt::Checked)
        startServerDoc();
    else if (ui.chkTime->checkState() != Qt::Unchecked)
        switchOn(m_form.scheduler().Timer2()); // the schedule starts the server in its window
    else if (ui.ChkAlwaysUp->checkState() == Qt::Checked)
        switchOn(*m_timer3); // the watchdog's first tick starts the server
    else
        LaunchServer();
}

void ServerControl::askForStartingMap() {
    // From the tray the window is hidden: bring it back so the map box can take the focus.
    if (!m_form.isVisible() || m_form.isMinimized()) {
        m_form.showNormal();
        m_form.raise();
        m_form.activateWindow();
    }
    m_form.showMessage(QStringLiteral("Please select starting map"), QMessageBox::Warning);
    Ui::Form1& ui = m_form.ui();
    ui.SSTab1->setCurrentIndex(0);
    ui.cmbMap->setFocus(Qt::OtherFocusReason);
}

void ServerControl::startServerDoc() {
    startCall(serverDocCall(launchValues())); // ServerDoc watches the server itself
}

std::int64_t ServerControl::startCall(const ProgramCall& call) {
    const auto prepared = prepareStart(call, currentStartHost());
    // A StartProblem from prepareStart is shown as a warning, and nothing is started.
    if (const auto* problem = std::get_if<StartProblem>(&prepared)) {
        m_form.showMessage(startProblemText(*problem), QMessageBox::Warning);
        return 0;
    }
    const auto& ready = std::get<ProgramCall>(prepared);
    std::vector<std::string> arguments;
    for (const QString& argument : ready.arguments)
        arguments.push_back(argument.toStdString());
    const auto& start =
        m_form.environment().startProgram ? m_form.environment().startProgram : platform::startProgram;
    const std::optional<std::int64_t> pid =
        start(ready.program.toStdString(), arguments, ready.workingDir.toStdString(),
              platform::WindowShow::NormalFocus);
    // No pid, or one of 0 or below, counts as a failed start, and callers read the 0 returned as
    // "nothing started".
    if (!pid || *pid <= 0) {
        m_form.showMessage(QStringLiteral("Error Starting Dedicated Server"));
        return 0;
    }
    return *pid;
}

void ServerControl::LaunchServer() {
    // Being a count that stays raised through the whole start, including the wait and any message
    // box, it makes Timer3_Timer skip its ticks until every start underway has returned.
    ++m_launchesUnderway;
    startAndRecordServer();
    --m_launchesUnderway;
}

void ServerControl::startAndRecordServer() {
    LauncherState& state = m_form.state();
    state.ServerStartTime = m_form.now();
    // The server starts in the Half-Life folder; the launcher's own working directory never changes.
    state.ServerProcessId = startCall(directServerCall(launchValues()));
    // 0 means startCall has already told the operator why; the window and tray are left as they
    // are.
    if (state.ServerProcessId == 0)
        return;

    TimeOut(std::chrono::milliseconds(m_form.environment().launchWaitMs));
    // the process id as it is now: a start made during the wait replaced it
    state.ServerWindow = WindowOfProcess(platform::topLevelWindows(), state.ServerProcessId);
    m_form.tray().hideToTray();
}

void ServerControl::mnuStop_Click() {
    showRunState(QStringLiteral("Tarnwick: Idle"));
    m_timer3->stop();
    m_form.scheduler().Timer2().stop();
    // Processes are ended only when a window titled HLDS is found; clearing ServerWindow makes the
    // next watchdog tick launch again.
    if (FindWindowByTitle(serverWindowTitle) != 0) {
        Killapp(serverImageName);
        m_form.state().ServerWindow = 0;
    }
}

void ServerControl::Command2_Click() {
    Killapp(serverImageName);
}

void ServerControl::Timer3_Timer() {
    // A start is still waiting for its window or telling why it failed: a tick now would start a
    // second server or stack a second message on the first.
    if (m_launchesUnderway > 0)
        return;
    const std::uintptr_t serverWindow = m_form.state().ServerWindow;
    // For example, with window 0x1a2 recorded, finding no HLDS window (0) or another handle means
    // the recorded one is gone, so a new server is launched.
    if (serverWindow == 0 || FindWindowByTitle(serverWindowTitle) != serverWindow)
        LaunchServer();
}

QString ServerControl::uptimeText() const {
    // Measured from ServerStartTime, which each launch sets before starting, to the form's clock.
    return tw::uptimeText(m_form.state().ServerStartTime, m_form.now());
}

void ServerControl::Command3_Click() {
    m_form.showMessage(uptimeText());
}

} // namespace tw
