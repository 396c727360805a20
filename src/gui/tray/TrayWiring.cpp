#include "gui/tray/TrayWiring.h"

#include "gui/tray/clsSysTray.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace tw {

TrayWiring::TrayWiring(QWidget& window, const TrayMenuWidgets& menu)
    : QObject(&window)
    , m_window(window)
    , m_menu(menu) {
    m_window.installEventFilter(this);
}

void TrayWiring::createTrayIcon() {
    if (m_sysTray)
        return;
    m_sysTray = new clsSysTray(this);
    m_sysTray->setSourceWindow(&m_window);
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
    else if (!m_window.isMinimized())
        m_window.showMinimized(); // before the start-up load there is no icon to come back from
    emit sentToTray();
}

bool TrayWiring::windowInTray() const {
    return m_sysTray && m_sysTray->isInSysTray() && !m_window.isVisible();
}

void TrayWiring::Form_Resize() {
    // a hidden window made minimised goes into the tray once it is shown (see windowShown)
    if (m_window.isMinimized() && m_window.isVisible())
        hideToTray();
}

void TrayWiring::ChangeToolTip(const QString& tip) {
    if (m_sysTray)
        m_sysTray->ChangeToolTip(tip);
}

void TrayWiring::gSysTray_RButtonUP() {
    m_menu.mnuPopupMenu->exec(QCursor::pos());
}

bool TrayWiring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show)
        windowShown();
    return QObject::eventFilter(watched, event);
}

// The window and the icon never show at once: a window brought back by any command (not only the
// double-click) takes the icon away, and a window shown minimised goes into the tray instead.
void TrayWiring::windowShown() {
    // a window restored from minimised gets a show event even while it stays hidden
    if (!m_sysTray || !m_window.isVisible())
        return;
    if (!m_window.isMinimized()) {
        m_sysTray->RemoveFromSysTray();
        return;
    }
    // hiding inside the show event would be undone by the show that is under way
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_window.isMinimized() && m_window.isVisible())
                hideToTray();
        },
        Qt::QueuedConnection);
}

} // namespace tw
