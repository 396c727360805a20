#include "gui/window/Form1.h"

#include "BuildConfig.h"
#include "core/files/LauncherFiles.h"
#include "core/process/RunStateText.h"
#include "core/process/ServerOutputCapture.h"
#include "core/session/LauncherSession.h"
#include "core/settings/Settings.h"
#include "gui/common/UserPrompts.h"
#include "gui/common/WindowPlacement.h"
#include "gui/console/IncidentList.h"
#include "gui/console/ServerConsole.h"
#include "gui/editors/MapCycleEditor.h"
#include "gui/editors/MotdEditor.h"
#include "gui/players/PlayersWindow.h"
#include "gui/process/ServerControl.h"
#include "gui/schedule/Scheduler.h"
#include "gui/servercfg/ServerCfgFields.h"
#include "gui/tray/TrayWiring.h"
#include "gui/update/VersionCheck.h"
#include "gui/window/SettingsView.h"
#include "gui/window/frmAbout.h"
#include "ui_Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <functional>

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
    m_settings = new Settings(m_env.launcherFolder, this);
    m_settings->load(); // the start-up load reports a missing hlds.cfg itself

    m_ui->setupUi(this);
    // a fixed single border without a maximise box
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tarnwick.png")));
    m_ui->Text1->setText(QString::fromUtf8(build::serverDocUrl));
    setUpStatusBar();

    setUpSettingsView();
    setUpEditors();
    setUpSupervision();
    setUpTrayAndVersionCheck();
    setUpServerOutput();
    setUpServerInstall();
    setUpAlertsAndPlannedRestart();
    connectShellControls();
    connectSupervision();
}

// Each editor owns the widgets it is handed here; the starting map's box (cmbMap) and the fields the
// settings hold (txtPort, txtPlayers, chkLan) are the settings' view's.
void Form1::setUpEditors() {
    const Ui::Form1& ui = *m_ui;
    MapCycleWidgets mapCycle{ui.File2,   ui.lstMapCycle,  ui.cmdReset, ui.cmdClear,
                             ui.cmdSave, ui.cmdMapRemove, {}};
    // the window's background: the margins of the central widget and the empty parts of each tab
    mapCycle.backgrounds << centralWidget();
    for (int page = 0; page < ui.SSTab1->count(); ++page)
        mapCycle.backgrounds << ui.SSTab1->widget(page);
    m_mapCycle = new MapCycleEditor(mapCycle, *m_session, *m_messages, this);
    connect(m_mapCycle, &MapCycleEditor::mapNamesCleared, m_settingsView, &SettingsView::clearMapList);
    connect(m_mapCycle, &MapCycleEditor::mapNamesAdded, m_settingsView, &SettingsView::addToMapList);

    const MotdWidgets motd{ui.lstMotd,      ui.txtMotdAdd,  ui.Command1,    ui.cmdMotdRemove,
                           ui.cmdMotdClear, ui.cmdMotdSave, ui.cmdMotdReset};
    m_motd = new MotdEditor(motd, *m_session, *m_messages, this);

    const ServerCfgWidgets serverCfg{ui.mnuUpdate, ui.cmbChaseCam};
    const VariableFieldControls fields(*this, *m_settings,
                                       std::bind_front(&SettingsView::edit, m_settingsView));
    m_serverCfg = new ServerCfgFields(serverCfg, fields, *m_session, *m_messages, this);
}

void Form1::setUpTrayAndVersionCheck() {
    m_tray = new TrayWiring(*this, {m_ui->mnuPopupMenu});

    VersionCheckSetup versionCheck;
    versionCheck.versionUrl = m_env.versionUrl;
    versionCheck.installedVersionFile = launcherFile(QString::fromLatin1(installedVersionFileName));
    versionCheck.startProgram = m_env.startProgram;
    m_versionCheck =
        new VersionCheck(*m_ui->mnuVersion, std::move(versionCheck), *m_session, *m_messages, this);
}

// The server's output in the "Server Console" window; what the hang probe last heard.
void Form1::setUpServerOutput() {
    ServerOutputCapture& output = m_supervision->output();
    m_console = new ServerConsole(output.logFolder(), this);
    connect(m_ui->mnuConsole, &QAction::triggered, m_console, &ServerConsole::showConsole);
    connect(&output, &ServerOutputCapture::runStarted, m_console, &ServerConsole::beginRun);
    connect(&output, &ServerOutputCapture::received, m_console, &ServerConsole::appendOutput);
    connect(&output, &ServerOutputCapture::outputEnded, m_console, &ServerConsole::endRun);
    connect(m_supervision, &Supervision::note, m_console, &ServerConsole::noteEvent);
    // the incidents of the last 30 days, newest first, as they are kept
    const auto showIncidents = [this] {
        m_console->incidents().showIncidents(m_supervision->incidents().history());
    };
    connect(&m_supervision->incidents(), &IncidentReporter::recorded, m_console, showIncidents);
    connect(m_ui->mnuConsole, &QAction::triggered, m_console, showIncidents);
    // the command line: commands to supervision, their replies shown, open while a server runs
    m_console->setHistory(&m_supervision->history());
    connect(m_console, &ServerConsole::commandEntered, m_supervision, &Supervision::sendCommand);
    connect(m_supervision, &Supervision::commandReplied, m_console, &ServerConsole::showReply);
    const auto commandsOpen = [this] {
        m_console->setCommandsEnabled(m_supervision->talk().runs() || !m_supervision->supervises());
    };
    connect(&m_supervision->talk(), &ServerTalk::runsChanged, m_console, commandsOpen);
    connect(m_supervision, &Supervision::stateTextChanged, m_console, commandsOpen);
    commandsOpen();

    // the players and rules the server last told, kick and ban
    ServerTalk& talk = m_supervision->talk();
    m_players = new PlayersWindow(*m_env.prompts, this);
    connect(m_ui->mnuPlayers, &QAction::triggered, m_players, &PlayersWindow::showWindow);
    connect(m_players, &PlayersWindow::refreshRequested, &talk, [&talk] { talk.refreshLists(); });
    connect(m_players, &PlayersWindow::shownChanged, &talk, &ServerTalk::followLists);
    connect(m_players, &PlayersWindow::kickRequested, &talk, &ServerTalk::kick);
    connect(m_players, &PlayersWindow::banRequested, &talk, &ServerTalk::ban);
    connect(&talk, &ServerTalk::playersChanged, m_players, &PlayersWindow::showPlayers);
    connect(&talk, &ServerTalk::rulesChanged, m_players, &PlayersWindow::showRules);
    connect(m_supervision, &Supervision::lastAnswerChanged, m_ui->lblServerStatus, &QLabel::setText);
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

Form1::~Form1() = default;

bool Form1::windowInTray() const {
    return m_tray->windowInTray();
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
    SupervisionSetup setup;
    setup.timings = m_env.timings;
    setup.hangTimings = m_env.hangTimings;
    setup.now = [this] { return now(); };
    setup.serverLogFolder = m_env.serverLogFolder;
    setup.startProcess = m_env.startProcess;
    setup.startProgram = m_env.startProgram;
    m_supervision = new Supervision(*m_settings, std::move(setup), this);

    Ui::Form1& ui = *m_ui;
    m_server = new ServerControl({this, ui.SSTab1}, *m_messages, *m_supervision, this);
    connect(m_server, &ServerControl::startingMapWanted, m_settingsView, &SettingsView::focusMap);

    m_scheduler = new Scheduler({ui.cmdTimeReset, ui.lblUptime}, *m_settings,
                                std::bind_front(&SettingsView::edit, m_settingsView), *m_supervision, this);
}

// Every control that shows a setting edits the settings; the start-up load shows what was saved.
// SettingsView is the one owner of these controls (cmbMap, txtPort, chkTime, the day boxes, the hour
// and minute lists ...): the other parts read the settings (Settings::value, Settings::changed) and
// change them through SettingsView::edit; the map cycle editor tells the rotation's names for
// cmbMap's list, and the start command asks for cmbMap's focus.
void Form1::setUpSettingsView() {
    const Ui::Form1& ui = *m_ui;
    SettingsWidgets widgets;
    widgets.txtServerDoc = ui.txtServerDoc;
    widgets.cmbMod = ui.cmbMod;
    widgets.txtPort = ui.txtPort;
    widgets.txtPlayers = ui.txtPlayers;
    widgets.cmbMap = ui.cmbMap;
    widgets.txtHeapSize = ui.txtHeapSize;
    widgets.chkLan = ui.chkLan;
    widgets.chkServerDoc = ui.chkServerDoc;
    widgets.ChkAlwaysUp = ui.ChkAlwaysUp;
    widgets.chkRestartIfHung = ui.chkRestartIfHung;
    widgets.days = {ui.ChkSunday,   ui.ChkMonday, ui.ChkTuesday, ui.chkWednesday,
                    ui.ChkThursday, ui.chkFriday, ui.chkSaturday};
    widgets.chkAllWeek = ui.chkAllWeek;
    widgets.chkTime = ui.chkTime;
    widgets.cmbStartHour = ui.cmbStartHour;
    widgets.cmbStartMinute = ui.cmbStartMinute;
    widgets.cmbStopHour = ui.cmbStopHour;
    widgets.cmbStopMinute = ui.cmbStopMinute;
    m_settingsView = new SettingsView(
        widgets, *m_settings, [this](const Failure& failure) { ReportError(failure); }, this);
}

// The commands drive the supervisor; what it reports is shown here and nowhere else.
void Form1::connectSupervision() {
    connect(m_ui->mnuStart, &QAction::triggered, m_server, &ServerControl::mnuStart_Click);
    connect(m_ui->mnuStop, &QAction::triggered, m_server, &ServerControl::mnuStop_Click);
    connect(m_ui->mnuTrayStart, &QAction::triggered, m_server, &ServerControl::mnuStart_Click);
    connect(m_ui->mnuTrayStop, &QAction::triggered, m_server, &ServerControl::mnuStop_Click);
    connect(m_ui->Command2, &QPushButton::clicked, m_server, &ServerControl::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, m_server, &ServerControl::Command3_Click);
    connect(m_supervision, &Supervision::stateTextChanged, this, &Form1::showRunState);
    connect(m_supervision, &Supervision::startFailed, this, [this](const QString& message) {
        m_messages->showMessage(message,
                                message == startErrorText() ? QMessageBox::NoIcon : QMessageBox::Warning);
    });
    // after each start whose server lives, the window goes to the notification area
    connect(m_supervision, &Supervision::serverStarted, m_tray, &TrayWiring::hideToTray);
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
    m_supervision->suspend();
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
        m_about = std::make_unique<frmAbout>();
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
