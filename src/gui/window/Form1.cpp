#include "gui/window/Form1.h"

#include "BuildConfig.h"
#include "core/files/LauncherFiles.h"
#include "core/files/LauncherOptions.h"
#include "core/hangprobe/HangRestart.h"
#include "core/process/RunStateText.h"
#include "core/process/ServerOutputCapture.h"
#include "core/session/LauncherSession.h"
#include "gui/common/UserPrompts.h"
#include "gui/common/WindowPlacement.h"
#include "gui/console/ServerConsole.h"
#include "gui/editors/MapCycleEditor.h"
#include "gui/editors/MotdEditor.h"
#include "gui/process/ServerControl.h"
#include "gui/schedule/Scheduler.h"
#include "gui/servercfg/ServerCfgFields.h"
#include "gui/tray/TrayWiring.h"
#include "gui/update/VersionCheck.h"
#include "gui/window/RestartIfHungOption.h"
#include "gui/window/frmAbout.h"
#include "ui_Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

namespace tw {

Form1::Form1(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(std::make_unique<Ui::Form1>()) {
    if (m_env.launcherFolder.isEmpty())
        m_env.launcherFolder = QDir::currentPath();
    if (!m_env.prompts) {
        m_ownPrompts = std::make_unique<DialogPrompts>();
        m_env.prompts = m_ownPrompts.get();
    }
    m_messages = std::make_unique<WindowMessages>(*this, *m_env.prompts);
    m_session = new LauncherSession(this);

    m_ui->setupUi(this);
    // a fixed single border without a maximise box
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tarnwick.png")));
    m_ui->Text1->setText(QString::fromUtf8(build::serverDocUrl));
    setUpStatusBar();

    setUpEditors();
    setUpSupervision();
    setUpTrayAndVersionCheck();
    setUpServerOutput();
    connectShellControls();
    connectSupervision();
}

void Form1::setUpEditors() {
    const Ui::Form1& ui = *m_ui;
    MapCycleWidgets mapCycle{ui.File2,    ui.lstMapCycle, ui.cmbMap,       ui.cmdReset,
                             ui.cmdClear, ui.cmdSave,     ui.cmdMapRemove, {}};
    // the window's background: the margins of the central widget and the empty parts of each tab
    mapCycle.backgrounds << centralWidget();
    for (int page = 0; page < ui.SSTab1->count(); ++page)
        mapCycle.backgrounds << ui.SSTab1->widget(page);
    m_mapCycle = new MapCycleEditor(mapCycle, *m_session, *m_messages, this);

    const MotdWidgets motd{ui.lstMotd,      ui.txtMotdAdd,  ui.Command1,    ui.cmdMotdRemove,
                           ui.cmdMotdClear, ui.cmdMotdSave, ui.cmdMotdReset};
    m_motd = new MotdEditor(motd, *m_session, *m_messages, this);

    const ServerCfgWidgets serverCfg{ui.mnuUpdate,   ui.cmbChaseCam,    ui.cmbStartHour,
                                     ui.cmbStopHour, ui.cmbStartMinute, ui.cmbStopMinute};
    m_serverCfg = new ServerCfgFields(serverCfg, VariableFieldControls(*this), *m_session, *m_messages, this);
}

void Form1::setUpTrayAndVersionCheck() {
    m_tray = new TrayWiring(*this, {m_ui->mnuPopupMenu, m_ui->mnuTrayStart, m_ui->mnuTrayStop});
    connect(m_tray, &TrayWiring::startRequested, m_server, &ServerControl::mnuStart_Click);
    connect(m_tray, &TrayWiring::stopRequested, m_server, &ServerControl::mnuStop_Click);

    VersionCheckSetup versionCheck;
    versionCheck.versionUrl = m_env.versionUrl;
    versionCheck.installedVersionFile = launcherFile(QString::fromLatin1(installedVersionFileName));
    versionCheck.startProgram = m_env.startProgram;
    m_versionCheck =
        new VersionCheck(*m_ui->mnuVersion, std::move(versionCheck), *m_session, *m_messages, this);
}

// The server's output into run logs and the "Server Console" window; "Restart If Hung".
void Form1::setUpServerOutput() {
    const QString logFolder =
        m_env.serverLogFolder.isEmpty() ? ServerLogFolder::standardFolder() : m_env.serverLogFolder;
    m_serverOutput = new ServerOutputCapture(ServerLogFolder(logFolder), this);
    m_console = new ServerConsole(logFolder, this);
    connect(m_ui->mnuConsole, &QAction::triggered, m_console, &ServerConsole::showConsole);
    connect(m_serverOutput, &ServerOutputCapture::runStarted, m_console, &ServerConsole::beginRun);
    connect(m_serverOutput, &ServerOutputCapture::received, m_console, &ServerConsole::appendOutput);
    connect(m_serverOutput, &ServerOutputCapture::outputEnded, m_console, &ServerConsole::endRun);
    m_restartIfHung = new RestartIfHungOption(
        *m_ui->chkRestartIfHung, LauncherOptions(launcherFile(QString::fromLatin1(launcherOptionsFileName))),
        [this](const QString& problem) { showMessage(problem, QMessageBox::Warning); });

    m_hangRestart = new HangRestart(
        *m_supervisor, m_env.hangTimings, [this] { return queryPortFor(m_ui->txtPort->text()); }, this);
    m_hangRestart->setEnabled(m_restartIfHung->isOn());
    connect(m_ui->chkRestartIfHung, &QCheckBox::toggled, m_hangRestart, &HangRestart::setEnabled);
    connect(m_hangRestart, &HangRestart::statusChanged, m_ui->lblServerStatus, &QLabel::setText);
    connect(m_hangRestart, &HangRestart::serverHung, this,
            [this](const QString& note, const QString& caption) {
                m_console->noteEvent(note);
                showRunState(caption);
            });
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    // a fixed size that fits every tab, centred on the screen the first time the window appears
    m_placed = true;
    setFixedSize(sizeHint());
    centreOnScreen(*this);
}

Form1::~Form1() {
    delete m_about;
}

QDateTime Form1::now() const {
    return m_env.now ? m_env.now() : QDateTime::currentDateTime();
}

QString Form1::launcherFile(const QString& name) const {
    return QDir(m_env.launcherFolder).absoluteFilePath(name);
}

void Form1::setUpStatusBar() {
    const QString panels[] = {QStringLiteral("BETA 3.2"), QStringLiteral("By the Tarnwick developers"),
                              QString::fromUtf8(build::webSite)};
    for (const QString& text : panels) {
        auto* panel = new QLabel(text, m_ui->StatusBar1);
        panel->setToolTip(text);
        panel->setFrameShape(QFrame::StyledPanel);
        m_ui->StatusBar1->addPermanentWidget(panel, 1);
    }
    m_ui->StatusBar1->setSizeGripEnabled(false);
}

void Form1::connectShellControls() {
    connect(m_ui->cmdFindHL, &QPushButton::clicked, this, &Form1::cmdFindHL_Click);
    connect(m_ui->cmdUseServer, &QPushButton::clicked, this, &Form1::cmdUseServer_Click);
    connect(m_ui->cmdFindSD, &QPushButton::clicked, this, &Form1::cmdFindSD_Click);
    // every change of the text, typed or set by the launcher itself
    connect(m_ui->txtPath, &QLineEdit::textChanged, this, &Form1::txtPath_Change);
    // typing, picking an item and scrolling through the list all change the text
    connect(m_ui->cmbMod, &QComboBox::currentTextChanged, this, &Form1::cmbMod_Change);
    connect(m_ui->mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
    connect(m_ui->cmdAbout, &QPushButton::clicked, this, &Form1::cmdAbout_Click);
    connect(m_ui->mnuExit, &QAction::triggered, this, &Form1::endLauncher);
    connect(m_ui->mnuQuit, &QAction::triggered, this, &Form1::endLauncher);
}

void Form1::setUpSupervision() {
    SupervisorSetup setup;
    setup.timings = m_env.timings;
    setup.now = [this] { return now(); };
    setup.halfLifePath = [this] { return m_session->halfLifePath(); };
    setup.serverStart = [this] { return m_server->serverStart(); };
    // every server's output goes to its run log and the console
    setup.startProcess = [this, start = m_env.startProcess ? m_env.startProcess : platform::startProcess](
                             const platform::StartRequest& request) {
        std::optional<platform::StartedProcess> started = start(request);
        if (started && started->output != platform::noHandle)
            m_serverOutput->beginRun(started->output, now());
        return started;
    };
    m_supervisor = new Supervisor(std::move(setup), this);

    Ui::Form1& ui = *m_ui;
    ServerControlWidgets serverWidgets{
        this,      ui.SSTab1,       ui.cmbMap,  ui.txtPort,    ui.txtPlayers, ui.txtHeapSize, ui.txtServerDoc,
        ui.chkLan, ui.chkServerDoc, ui.chkTime, ui.ChkAlwaysUp};
    ServerControlNeeds needs;
    needs.halfLifePath = [this] { return m_session->halfLifePath(); };
    needs.tell = [this](const QString& text, QMessageBox::Icon icon) { showMessage(text, icon); };
    needs.startProgram = m_env.startProgram;
    m_server = new ServerControl(serverWidgets, std::move(needs), *m_supervisor, this);

    SchedulerWidgets scheduleWidgets;
    scheduleWidgets.days = {ui.ChkSunday,   ui.ChkMonday, ui.ChkTuesday, ui.chkWednesday,
                            ui.ChkThursday, ui.chkFriday, ui.chkSaturday};
    scheduleWidgets.chkAllWeek = ui.chkAllWeek;
    scheduleWidgets.chkTime = ui.chkTime;
    scheduleWidgets.cmdTimeReset = ui.cmdTimeReset;
    scheduleWidgets.cmbStartHour = ui.cmbStartHour;
    scheduleWidgets.cmbStartMinute = ui.cmbStartMinute;
    scheduleWidgets.cmbStopHour = ui.cmbStopHour;
    scheduleWidgets.cmbStopMinute = ui.cmbStopMinute;
    scheduleWidgets.lblUptime = ui.lblUptime;
    m_scheduler = new Scheduler(
        scheduleWidgets, *m_supervisor, [this] { return now(); }, this);
}

// The commands drive the supervisor; what it reports is shown here and nowhere else.
void Form1::connectSupervision() {
    connect(m_ui->mnuStart, &QAction::triggered, m_server, &ServerControl::mnuStart_Click);
    connect(m_ui->mnuStop, &QAction::triggered, m_server, &ServerControl::mnuStop_Click);
    connect(m_ui->Command2, &QPushButton::clicked, m_server, &ServerControl::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, m_server, &ServerControl::Command3_Click);
    connect(m_supervisor, &Supervisor::scheduleTickDue, m_scheduler, &Scheduler::Timer2_Timer);
    connect(m_supervisor, &Supervisor::stateTextChanged, this, &Form1::showRunState);
    connect(m_supervisor, &Supervisor::startFailed, this, [this](const QString& message) {
        showMessage(message, message == startErrorText() ? QMessageBox::NoIcon : QMessageBox::Warning);
    });
    // after each start whose server lives, the window goes to the notification area
    connect(m_supervisor, &Supervisor::serverStarted, m_tray, &TrayWiring::hideToTray);
}

void Form1::showRunState(const QString& text) {
    setWindowTitle(text);
    m_tray->ChangeToolTip(text);
}

void Form1::ReportError(const Failure& failure) {
    m_messages->reportError(failure);
}

void Form1::showMessage(const QString& text, QMessageBox::Icon icon, const QString& title) {
    m_messages->showMessage(text, icon, title);
}

QString Form1::BrowseForFolder(const QString& prompt) {
    return m_messages->chooseFolder(prompt);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Form_QueryUnload: the close is never refused; a running server keeps running, but neither the
    // schedule nor the watchdog acts for a closed window
    m_tray->RemoveFromSysTray();
    m_server->Timer3().stop();
    m_scheduler->Timer2().stop();
    event->accept();
}

void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_tray->Form_Resize();
}

void Form1::endLauncher() {
    m_tray->RemoveFromSysTray();
    QCoreApplication::exit(0);
}

void Form1::mnuAbout_Click() {
    if (!m_about)
        m_about = new frmAbout();
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Form1::cmdAbout_Click() {
    showMessage(QStringLiteral("ServerDoc is a great tool that will automatically restart crashed servers. "
                               "I highly recommend downloading the program from: ") +
                    QString::fromUtf8(build::serverDocUrl),
                QMessageBox::NoIcon, QStringLiteral("ABOUT: ServerDoc"));
}

} // namespace tw
