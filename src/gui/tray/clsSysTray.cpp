#include "gui/tray/clsSysTray.h"

#include "core/tray/TrayTip.h"

#include <QScopedValueRollback>
#include <QWidget>
#include <utility>

namespace tw {

clsSysTray::clsSysTray(QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this)) {
    connect(m_icon, &QSystemTrayIcon::activated, this, &clsSysTray::dispatch);
}

bool clsSysTray::trayAvailable() const {
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void clsSysTray::RemoveFromSysTray() {
    m_wantInTray = false;
    applyIconPresence();
}

void clsSysTray::IconInSysTray() {
    m_wantInTray = true;
    applyIconPresence();
}

void clsSysTray::applyIconPresence() {
    if (m_inHandler)
        m_presenceChangePending = true;
    else
        m_icon->setVisible(m_wantInTray);
}

void clsSysTray::MinToSysTray() {
    if (!m_sourceWindow)
        return;
    // with nothing to click on, the window would have no way back: minimise it as usual instead
    if (!trayAvailable() || Icon().isNull()) {
        if (!m_sourceWindow->isMinimized())
            m_sourceWindow->showMinimized();
        return;
    }
    // Already in the tray: asking again must not bring the window back, not even for a moment.
    if (m_wantInTray && !m_sourceWindow->isVisible())
        return;
    IconInSysTray();
    // Hiding withdraws the window from the window manager, whatever state it was in; a window the
    // window manager minimised keeps that state until it is brought back. The window is never made
    // minimised here: under X11 that marks it "start iconic" and leaves the mark while it is hidden,
    // and bringing it back maps the window before the mark is cleared, so the window manager may
    // take it back in iconic (and the launcher would send it straight back to the tray).
    m_sourceWindow->hide();
}

bool clsSysTray::sourceWindowMinimised() const {
    return m_sourceWindow &&
           (m_sourceWindow->isMinimized() || (m_wantInTray && !m_sourceWindow->isVisible()));
}

void clsSysTray::ChangeIcon(const QIcon& icon) {
    m_icon->setIcon(icon);
}

void clsSysTray::ChangeToolTip(const QString& tip) {
    m_currentToolTip = tip;
    m_icon->setToolTip(fitTrayTip(tip));
    if (sourceWindowMinimised())
        m_sourceWindow->setWindowTitle(tip);
}

void clsSysTray::dispatch(QSystemTrayIcon::ActivationReason reason) {
    if (m_inHandler)
        return;
    {
        const QScopedValueRollback busy(m_inHandler, true);
        raiseEventsFor(reason);
    }
    // posted only now, so no event loop run by a receiver applies it while the click is on the stack
    if (std::exchange(m_presenceChangePending, false))
        QMetaObject::invokeMethod(this, &clsSysTray::applyIconPresence, Qt::QueuedConnection);
}

void clsSysTray::raiseEventsFor(QSystemTrayIcon::ActivationReason reason) {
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
        // out of the minimised state first, so the window is mapped in its normal state
        m_sourceWindow->showNormal();
        m_sourceWindow->raise();
        m_sourceWindow->activateWindow();
        RemoveFromSysTray();
    }
    emit LButtonDblClk();
}

} // namespace tw
