/*
 * Wraps one QSystemTrayIcon for a source window. It hides the window into the tray, or only
 * minimises it where no tray exists. It turns icon activations into button signals and restores
 * the window on a double click.
 */
#include "tray/clsSysTray.h"

#include "tray/TrayTip.h"

#include <QScopedValueRollback>
#include <QWidget>

namespace tw {

clsSysTray::clsSysTray(QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this)) {
    connect(m_icon, &QSystemTrayIcon::activated, this, &clsSysTray::dispatch);
}

bool clsSysTray::trayAvailable() const {
    // A set m_trayAvailable replaces the system's own answer.
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void clsSysTray::RemoveFromSysTray() {
    m_icon->hide();
}

void clsSysTray::IconInSysTray() {
    m_icon->show();
}

void clsSysTray::MinToSysTray() {
    if (!m_sourceWindow)
        return;
    if (!trayAvailable()) {
        // Without a tray the window is minimised rather than hidden.
        if (!m_sourceWindow->isMinimized())
            m_sourceWindow->showMinimized();
        return;
    }
    IconInSysTray();
    m_sourceWindow->hide();
}

void clsSysTray::ChangeIcon(const QIcon& icon) {
    m_icon->setIcon(icon);
}

void clsSysTray::ChangeToolTip(const QString& tip) {
    m_currentToolTip = tip;
    // The icon gets the fitTrayTip form while m_currentToolTip keeps the whole text; a minimised
    // window also takes the tip as its title.
    m_icon->setToolTip(fitTrayTip(tip));
    if (m_sourceWindow && m_sourceWindow->isMinimized())
        m_sourceWindow->setWindowTitle(tip);
}

void clsSysTray::dispatch(QSystemTrayIcon::ActivationReason reason) {
    // Activations arriving while a handler runs are dropped; the rollback clears the flag on every
    // return.
    if (m_inHandler)
        return;
    const QScopedValueRollback busy(m_inHandler, true);
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        emit LButtonDown();
        emit LButtonUp();
        break;
    case QSystemTrayIcon::DoubleClick:
        HandleDblClk();
        break;
    case QSystemTrayIcon::Context:
        emit RButtonDown();
        emit RButtonUp();
        break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void clsSysTray::HandleDblClk() {
    if (m_defaultDblClk && m_sourceWindow) {
        m_sourceWindow->setWindowState(m_sourceWindow->windowState() & ~Qt::WindowMinimized);
        m_sourceWindow->show();
        m_sourceWindow->raise();
        m_sourceWindow->activateWindow();
        RemoveFromSysTray();
    }
    emit LButtonDblClk();
}

} // namespace tw
