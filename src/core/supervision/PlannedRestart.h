#pragma once

#include "core/settings/ServerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

namespace tw {

// What a planned restart needs of the supervision around it.
struct PlannedRestartHooks {
    std::function<QDateTime()> now;
    std::function<bool()> serverRuns;         // a server of the folder runs, looked after here
    std::function<QDateTime()> serverStarted; // the last start
    // Sends `command` to the server; `done` hears whether it was taken, or why not.
    std::function<void(const QString& command, std::function<void(bool, const QString&)> done)> send;
    // Asks the server for its players; `done` hears whether it answered.
    std::function<void(std::function<void(bool, const QString&)> done)> askPlayers;
    std::function<int()> playerCount; // as last answered
    std::function<void()> restart;    // as Stop then Start: no crash, no brake
};

// A restart planned ahead: daily at a time or every N hours after the server's start, the players
// warned with `say` at the chosen times before it; with "Only when the server is empty", it waits for
// no players up to a deadline, then warns and restarts all the same. It acts only while a server runs:
// outside the schedule's window there is nothing to restart. Ticks once a second (tick() also runs it
// now, for an injected clock).
class PlannedRestart final : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;
    static constexpr int emptyCheckMs = 15'000; // how often the players are asked while waiting

    explicit PlannedRestart(PlannedRestartHooks hooks, QObject* parent = nullptr);

    void setSettings(const PlannedRestartSettings& settings);
    // A server was started (or started again): the next restart is planned from its start.
    void serverStarted() { forget(); }
    void tick();
    // The restart this run waits for; invalid when none is planned.
    QDateTime planned() const { return m_planned; }

signals:
    // A line for the console.
    void note(const QString& text);
    // The caption while the restart is near ("Tarnwick: Planned restart in 5 min"); empty when it
    // is over or called off.
    void captionChanged(const QString& text);
    // The planned restart was done (the server asked to end, and to start again).
    void restarted();

private:
    void forget();
    void warnAndRestart(const QDateTime& now);
    void waitForEmpty(const QDateTime& now);
    void restartNow(const QString& why);
    void showCaption(const QString& text);

    PlannedRestartHooks m_hooks;
    PlannedRestartSettings m_settings;
    QTimer m_tick;
    QDateTime m_planned;
    QSet<int> m_warned;           // the warnings (seconds before) given for this plan
    bool m_warningFailed = false; // told once a plan
    bool m_waitingForEmpty = false;
    QDateTime m_emptyDeadline;
    QDateTime m_nextEmptyCheck;
    bool m_emptyAnswer = false; // the players were counted since the wait began
    QString m_caption;
};

} // namespace tw
