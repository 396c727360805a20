#pragma once

#include "core/net/ListReplies.h"

#include <QWidget>

class QTreeWidget;

namespace tw {

class UserPrompts;

// "Players": a window of its own with the running server's players (name, score, time connected)
// and its rules (read-only), as the server last told them. A player's context menu holds "Kick"
// and "Ban…"; a ban is asked first, for 30 minutes or for good. The window only shows and asks:
// what it is asked to do goes out as signals.
class PlayersWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int banMinutes = 30;

    PlayersWindow(UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the window (or brings it to the front) without blocking the main window.
    void showWindow();
    void showPlayers(const QList<tw::PlayerInfo>& players);
    void showRules(const QList<tw::RuleInfo>& rules);

signals:
    void refreshRequested();
    // The window was shown (true) or hidden: while shown, its lists are to be kept fresh.
    void shownChanged(bool shown);
    void kickRequested(const QString& playerName);
    // `minutes` 0: for good.
    void banRequested(const QString& playerName, int minutes);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The name of the selected player, or empty.
    QString selectedPlayer() const;
    void kickSelected();
    void banSelected();

    UserPrompts& m_prompts;
    QTreeWidget* m_players = nullptr;
    QTreeWidget* m_rules = nullptr;
};

// "1:02:03" for a player connected that long.
QString connectedTimeText(double seconds);

} // namespace tw
