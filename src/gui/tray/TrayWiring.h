#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QWidget;

namespace tw {

class clsSysTray;

// The tray menu (Start Server, Stop Server, Quit), whose commands the window connects.
struct TrayMenuWidgets {
    QMenu* mnuPopupMenu;
};

// Ties the main window to its notification-area icon: minimise to tray, tray menu, tooltips.
class TrayWiring final : public QObject {
    Q_OBJECT
public:
    // `window`: the main window that goes into the tray and comes back from it.
    TrayWiring(QWidget& window, const TrayMenuWidgets& menu);

    // Creates the icon object with the launcher's icon; it enters the tray only on minimise.
    void createTrayIcon();
    // Takes the icon out of the notification area if it is there.
    void RemoveFromSysTray();
    // Hides the main window into the tray: after a server start and when the operator minimises it.
    // While the window is already there this changes nothing, so a restart never shows it.
    void hideToTray();
    // The main window's state changed (minimised, restored).
    void Form_Resize();
    // The icon's tooltip ("Tarnwick: Running", "Tarnwick: Idle").
    void ChangeToolTip(const QString& tip);

    // Whether the main window is hidden in the tray (it is still open there).
    bool windowInTray() const;

    // The launcher's one icon object; null until the start-up load has created it.
    clsSysTray* gSysTray() const { return m_sysTray; }

    // Right-click on the icon: the tray menu at the pointer; returns once the menu has closed and
    // the chosen command has run.
    void gSysTray_RButtonUP();

signals:
    // hideToTray was called: the window is in the tray now (or, without a tray, minimised).
    void sentToTray();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowShown();

    QWidget& m_window;
    TrayMenuWidgets m_menu;
    clsSysTray* m_sysTray = nullptr;
};

} // namespace tw
