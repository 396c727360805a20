#include "gui/tray/TrayWiring.h"

#include "gui/window/Form1.h"
#include "gui/process/ServerControl.h"
#include "gui/tray/clsSysTray.h"
#include "ui_Form1.h"

#include <QCursor>
#include <QEvent>

namespace tw {

TrayWiring::TrayWiring(Form1& form)
    : QObject(&form)
    , m_form(form) {
    connect(m_form.ui().mnuTrayStart, &QAction::triggered, this, &TrayWiring::mnuTrayStart_Click);
    connect(m_form.ui().mnuTrayStop, &QAction::triggered, this, &TrayWiring::mnuTrayStop_Click);
    m_form.installEventFilter(this);
}

void TrayWiring::createTrayIcon() {
    if (m_sysTray)
        return;
    m_sysTray = new clsSysTray(this);
    m_sysTray->setSourceWindow(&m_form);
    m_sysTray->ChangeIcon(QIcon(QStringLiteral(":/icons/tarnwick.png")));
    connect(m_sysTray, &clsSysTray::RButtonUp, this, &TrayWiring::gSysTray_RButtonUP);
}

void TrayWiring::RemoveFromSysTray() {
    if (m_sysTray)
        m_sysTray->RemoveFromSysTray();
}

void TrayWiring::hideToTray() {
    if (m_sysTray)
        m_sysTray->MinToSysTray();
    else if (!m_form.isMinimized())
        m_form.showMinimized(); // before the start-up load there is no icon to come back from
    emit sentToTray();
}

bool TrayWiring::windowInTray() const {
    return m_sysTray && m_sysTray->isInSysTray() && !m_form.isVisible();
}

void TrayWiring::Form_Resize() {
    // a hidden window made minimised goes into the tray once it is shown (see windowShown)
    if (m_form.isMinimized() && m_form.isVisible())
        hideToTray();
}

void TrayWiring::ChangeToolTip(const QString& tip) {
    if (m_sysTray)
        m_sysTray->ChangeToolTip(tip);
}

void TrayWiring::gSysTray_RButtonUP() {
    m_form.ui().mnuPopupMenu->exec(QCursor::pos());
}

void TrayWiring::mnuTrayStart_Click() {
    m_form.server().mnuStart_Click();
}

void TrayWiring::mnuTrayStop_Click() {
    m_form.server().mnuStop_Click();
}

bool TrayWiring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_form && event->type() == QEvent::Show)
        windowShown();
    return QObject::eventFilter(watched, event);
}

// The window and the icon never show at once: a window brought back by any command (not only the
// double-click) takes the icon away, and a window shown minimised goes into the tray instead.
void TrayWiring::windowShown() {
    // a window restored from minimised gets a show event even while it stays hidden
    if (!m_sysTray || !m_form.isVisible())
        return;
    if (!m_form.isMinimized()) {
        m_sysTray->RemoveFromSysTray();
        return;
    }
    // hiding inside the show event would be undone by the show that is under way
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_form.isMinimized() && m_form.isVisible())
                hideToTray();
        },
        Qt::QueuedConnection);
}

} // namespace tw
