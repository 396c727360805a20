#include "gui/process/ServerControl.h"

#include "core/supervision/Supervision.h"

#include <QTabWidget>
#include <QTimer>

namespace tw {

ServerControl::ServerControl(ServerControlWidgets widgets, Tell tell, Supervision& supervision,
                             QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_tell(std::move(tell))
    , m_supervision(supervision) {}

QTimer& ServerControl::Timer3() {
    return m_supervision.supervisor().watchdogTimer();
}

void ServerControl::mnuStart_Click() {
    const std::optional<StartRefusal> refusal = m_supervision.start();
    if (!refusal)
        return;
    if (refusal->missingMap)
        askForStartingMap(refusal->text);
    else
        m_tell(refusal->text, refusal->warning ? QMessageBox::Warning : QMessageBox::NoIcon);
}

void ServerControl::askForStartingMap(const QString& text) {
    // From the tray the window is hidden: bring it back so the map box can take the focus.
    QWidget* window = m_ui.window;
    if (!window->isVisible() || window->isMinimized()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    m_tell(text, QMessageBox::Warning);
    m_ui.SSTab1->setCurrentIndex(0);
    emit startingMapWanted();
}

void ServerControl::LaunchServer() {
    m_supervision.supervisor().launch();
}

void ServerControl::mnuStop_Click() {
    m_supervision.stop();
}

void ServerControl::Command2_Click() {
    m_supervision.supervisor().endServers();
}

void ServerControl::Timer3_Timer() {
    m_supervision.supervisor().watchdogTick();
}

QString ServerControl::uptimeText() const {
    return m_supervision.supervisor().uptimeText();
}

void ServerControl::Command3_Click() {
    m_tell(uptimeText(), QMessageBox::NoIcon);
}

} // namespace tw
