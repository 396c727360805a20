#include "gui/process/ServerControl.h"

#include "core/process/ProgramStart.h"
#include "core/process/RunStateText.h"
#include "core/process/ServerProgram.h"
#include "core/process/ServerStartRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

namespace tw {

ServerControl::ServerControl(ServerControlWidgets widgets, ServerControlNeeds needs, Supervisor& supervisor,
                             QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_needs(std::move(needs))
    , m_supervisor(supervisor) {
    if (!m_needs.startProgram)
        m_needs.startProgram = platform::startProgram;
}

QTimer& ServerControl::Timer3() {
    return m_supervisor.watchdogTimer();
}

ServerLaunchValues ServerControl::launchValues() const {
    ServerLaunchValues values;
    values.halfLifePath = m_needs.halfLifePath();
    values.port = m_ui.txtPort->text();
    values.players = m_ui.txtPlayers->text();
    values.map = m_ui.cmbMap->currentText();
    values.heapSize = m_ui.txtHeapSize->text();
    values.serverDocFolder = m_ui.txtServerDoc->text();
    values.lan = m_ui.chkLan->checkState();
    return values;
}

ServerStart ServerControl::serverStart() const {
    return directServerStart(launchValues(), currentStartHost());
}

void ServerControl::mnuStart_Click() {
    if (m_ui.cmbMap->currentText().isEmpty()) {
        askForStartingMap();
        return;
    }
    using Mode = Supervisor::StartMode;
    if (m_ui.chkServerDoc->checkState() == Qt::Checked) {
        const ServerProgram program = serverProgramIn(m_needs.halfLifePath(), currentStartHost());
        if (const std::optional<QString> refusal = serverDocRefusal(program)) {
            m_needs.tell(*refusal, QMessageBox::Warning);
            return;
        }
        if (m_supervisor.serverUp()) { // ServerDoc would start a second server of this folder
            m_needs.tell(alreadyRunningText(), QMessageBox::Warning);
            return;
        }
        m_supervisor.operatorStart(Mode::Elsewhere);
        startServerDoc();
    } else if (m_ui.chkTime->checkState() != Qt::Unchecked) {
        m_supervisor.operatorStart(Mode::Schedule);
    } else if (m_ui.ChkAlwaysUp->checkState() == Qt::Checked) {
        m_supervisor.operatorStart(Mode::KeepUp);
    } else {
        m_supervisor.operatorStart(Mode::Now);
    }
}

void ServerControl::askForStartingMap() {
    // From the tray the window is hidden: bring it back so the map box can take the focus.
    QWidget* window = m_ui.window;
    if (!window->isVisible() || window->isMinimized()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    m_needs.tell(QStringLiteral("Please select starting map"), QMessageBox::Warning);
    m_ui.SSTab1->setCurrentIndex(0);
    m_ui.cmbMap->setFocus(Qt::OtherFocusReason);
}

void ServerControl::startServerDoc() {
    // ServerDoc watches the server itself; its own process is not looked after.
    const auto prepared = prepareStart(serverDocCall(launchValues()), currentStartHost());
    if (const auto* problem = std::get_if<StartProblem>(&prepared)) {
        m_needs.tell(startProblemText(*problem), QMessageBox::Warning);
        return;
    }
    const platform::StartRequest request = startRequestFor(std::get<ProgramCall>(prepared));
    if (!m_needs.startProgram(request.program, request.args, request.workingDir, request.show))
        m_needs.tell(startErrorText(), QMessageBox::NoIcon);
}

void ServerControl::LaunchServer() {
    m_supervisor.launch();
}

void ServerControl::mnuStop_Click() {
    m_supervisor.stop();
}

void ServerControl::Command2_Click() {
    m_supervisor.endServers();
}

void ServerControl::Timer3_Timer() {
    m_supervisor.watchdogTick();
}

QString ServerControl::uptimeText() const {
    return m_supervisor.uptimeText();
}

void ServerControl::Command3_Click() {
    m_needs.tell(uptimeText(), QMessageBox::NoIcon);
}

} // namespace tw
