/*
 * Passes the Start and Stop commands and the hidden Command2 and Command3 buttons on to
 * Supervision and its supervisor. A refused start is shown as a message, with a warning icon or
 * none. A refusal for a missing starting map goes through askForStartingMap instead.
 */
#include "gui/process/ServerControl.h"

#include "core/supervision/Supervision.h"
#include "gui/common/WindowMessages.h"

#include <QTabWidget>

namespace tw {

ServerControl::ServerControl(ServerControlWidgets widgets, const WindowMessages& messages,
                             Supervision& supervision, QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_messages(messages)
    , m_supervision(supervision) {}

void ServerControl::mnuStart_Click() {
    const std::optional<StartRefusal> refusal = m_supervision.start();
    if (!refusal)
        return;
    if (refusal->missingMap)
        askForStartingMap(refusal->text);
    else
        m_messages.showMessage(refusal->text, refusal->warning ? QMessageBox::Warning : QMessageBox::NoIcon);
}

void ServerControl::askForStartingMap(const QString& text) {
    // From the tray the window is hidden: bring it back so the map box can take the focus.
    QWidget* window = m_ui.window;
    // Restored only when hidden or minimized, so a window that is already open is left as it is.
    if (!window->isVisible() || window->isMinimized()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    // The warning comes first; then the first tab is selected and startingMapWanted is emitted.
    m_messages.showMessage(text, QMessageBox::Warning);
    m_ui.SSTab1->setCurrentIndex(0);
    emit startingMapWanted();
}

void ServerControl::mnuStop_Click() {
    m_supervision.stop();
}

void ServerControl::Timer3_Timer() {
    m_supervision.supervisor().watchdogTick();
}

void ServerControl::Command2_Click() {
    m_supervision.supervisor().endServers();
}

void ServerControl::Command3_Click() {
    m_messages.showMessage(m_supervision.supervisor().uptimeText());
}

} // namespace tw
