#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QWidget;

namespace tw {

// One icon in the notification area for one window (the source window): keeps the icon's picture
// and tip, turns the clicks on it into six events, minimises the window into the notification area
// and, on a double-click, brings it back. Knows nothing of the window beyond QWidget.
class clsSysTray final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ToolTip READ ToolTip WRITE setToolTip)
    Q_PROPERTY(QIcon Icon READ Icon WRITE setIcon)
    Q_PROPERTY(bool DefaultDblClk READ DefaultDblClk WRITE setDefaultDblClk)

public:
    explicit clsSysTray(QObject* parent = nullptr);

    // The last tip given, whole (the notification area may show less of it).
    QString ToolTip() const { return m_currentToolTip; }
    void setToolTip(const QString& tip) { ChangeToolTip(tip); }
    QIcon Icon() const { return m_icon->icon(); }
    void setIcon(const QIcon& icon) { ChangeIcon(icon); }
    // Whether a double-click restores the source window (true from the start).
    bool DefaultDblClk() const { return m_defaultDblClk; }
    void setDefaultDblClk(bool restores) { m_defaultDblClk = restores; }
    QWidget* SourceWindow() const { return m_sourceWindow; }
    void setSourceWindow(QWidget* window) { m_sourceWindow = window; }

    // Takes the icon out of the notification area; nothing happens when it is not there.
    void RemoveFromSysTray();
    // Puts the icon into the notification area with its current picture and tip.
    void IconInSysTray();
    // Shows the icon and hides the source window (and with it its taskbar entry); the window stays
    // hidden, under any window manager or none, until it is brought back. Does nothing while the
    // window is already hidden in the tray. Without a notification area or without a picture the
    // window is only minimised, so it can always be brought back.
    void MinToSysTray();
    void ChangeIcon(const QIcon& icon);
    // Sets the tip; a minimised source window (in the tray or on the taskbar) takes the tip as its
    // caption too.
    void ChangeToolTip(const QString& tip);

    // Whether the icon is in the notification area (or, inside a click's dispatch, is about to be).
    bool isInSysTray() const { return m_wantInTray; }
    // Whether the desktop has a notification area; asks the desktop unless told otherwise.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    bool trayAvailable() const;
    // The icon object itself: its activations are what this class decodes.
    QSystemTrayIcon& trayIcon() { return *m_icon; }

signals:
    void LButtonDblClk();
    void LButtonDown();
    void LButtonUp();
    void RButtonDblClk();
    void RButtonDown();
    void RButtonUp();

private:
    void dispatch(QSystemTrayIcon::ActivationReason reason);
    void raiseEventsFor(QSystemTrayIcon::ActivationReason reason);
    void HandleDblClk();
    void applyIconPresence();
    bool sourceWindowMinimised() const;

    QSystemTrayIcon* m_icon;
    QString m_currentToolTip;
    QPointer<QWidget> m_sourceWindow;
    bool m_defaultDblClk = true;
    bool m_inHandler = false; // one activation is being dispatched; others arriving now are dropped
    bool m_wantInTray = false;
    // Qt destroys the icon's window when the icon is hidden, and a click is dispatched from inside
    // that window's own event handler: changes asked for during a dispatch are applied after it.
    bool m_presenceChangePending = false;
    std::function<bool()> m_trayAvailable;
};

} // namespace tw
