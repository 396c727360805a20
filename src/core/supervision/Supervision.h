#pragma once

#include "core/alerts/IncidentReporter.h"
#include "core/net/HangProbe.h"
#include "core/process/Starters.h"
#include "core/process/Supervisor.h"
#include "core/schedule/ScheduleRules.h"
#include "core/settings/ServerSettings.h"
#include "core/supervision/CommandHistory.h"
#include "core/supervision/ServerTalk.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

class ControlRequest;
class FolderClaim;
class HangRestart;
class PlannedRestart;
class ServerOutputCapture;
class Settings;

// What supervision needs from the world around it. Null functions and empty texts fall back to the
// real ones.
struct SupervisionSetup {
    SupervisorTimings timings;
    HangProbeTimings hangTimings;
    AlertTimings alertTimings;
    ServerTalkTimings talkTimings;
    std::function<QDateTime()> now;                   // local date and time
    QString serverLogFolder;                          // "server-logs" in the per-user data folder
    ProcessStarter startProcess;                      // the server
    ProgramStarter startProgram;                      // ServerDoc
    QString programName = QStringLiteral("tarnwick"); // names this program to a second supervisor
};

// Why the operator's start did nothing.
struct StartRefusal {
    QString text;
    bool missingMap = false; // no starting map: the window asks for one
    bool warning = true;     // told with a warning sign
};

// The server of one Half-Life folder looked after from the settings: the supervisor, its per-run
// logs, "Restart If Hung" and the schedule's tick, with no window. The window and the headless
// program are two faces of this one object; each shows what it reports and hands it the
// operator's commands.
//
// One program at a time supervises a Half-Life folder: this one holds the folder's lock and answers
// on its control socket. When another program holds it, the commands go to that program and its
// state is shown, and nothing here starts or ends a server.
class Supervision final : public QObject {
    Q_OBJECT
public:
    Supervision(Settings& settings, SupervisionSetup setup, QObject* parent = nullptr);
    ~Supervision() override;

    Supervisor& supervisor() { return *m_supervisor; }
    ServerOutputCapture& output() { return *m_output; }
    PlannedRestart& plannedRestart() { return *m_plannedRestart; }
    // The incidents of the server: their history and the webhook's alerts.
    IncidentReporter& incidents() { return *m_incidents; }
    // Console commands, players and rules of the running server.
    ServerTalk& talk() { return *m_talk; }
    // The commands typed for the settings' Half-Life folder.
    CommandHistory& history() { return m_history; }

    // "Start Server": hands the server to ServerDoc, arms the schedule or the watchdog, or starts it
    // at once, as the settings say. Why nothing started, when so; a failed start of the server
    // itself is told by startFailed, as is a start the supervising program refused.
    std::optional<StartRefusal> start();
    // "Stop Server": both ticks off, this folder's servers asked to end, then ended hard.
    void stop();
    // Stop, then "Start Server" once this folder's servers have ended.
    void restart();
    // The schedule tick: the verdict of the schedule's settings now, handed to the supervisor.
    void scheduleTick();
    // Neither the schedule nor the watchdog acts from now on; a running server keeps running.
    void suspend();
    // A console command typed by the operator: to the server of this folder, or to the program that
    // supervises it (talk() goes through that program then). Never waits for the answer.
    void sendCommand(const QString& command);

    // Holds supervision while the server's files are updated: this folder's server is stopped as
    // "Stop Server" stops it, and until release() neither "Always Up", the schedule nor a hang
    // restart starts it, and every start is refused.
    void hold();
    // Ends the hold, and starts the server again as "Start Server" does when it ran or was kept up
    // before the hold (and no Stop came meanwhile). Why it did not start, when so.
    std::optional<StartRefusal> release();
    bool held() const { return m_held; }
    // Commands beyond the server's own for the control socket: `handler` answers those it knows and
    // gives an empty object for the others.
    void addCommands(std::function<QJsonObject(const QJsonObject&)> handler);

    // True while this program supervises the folder of the settings; false while another one does
    // (holder() names it) or no folder is set.
    bool supervises() const;
    // "The server of this Half-Life folder is looked after by tarnwickd (pid 4242)", or empty.
    QString holder() const;

    // The caption's words for the server's state ("Tarnwick: Running").
    const QString& stateText() const { return m_stateText; }
    // What the server last said about itself ("de_dust2, 3/10 players"); empty when nothing is known.
    const QString& lastAnswer() const { return m_lastAnswer; }
    // The state as the control socket's status answer.
    QJsonObject status();
    // A control socket request ({"command": "status" | "start" | "stop" | "restart" | "events"}) and
    // its answer.
    QJsonObject answer(const QJsonObject& request);
    // A control socket request that waits for the game server: {"command": "rcon", "text": "..."}
    // (answered {"ok": true, "reply": "..."}) or {"command": "players"} (answered with "players" and
    // "rules"). False for any other request.
    bool answerLater(const QJsonObject& request, const std::function<void(const QJsonObject&)>& answer);

signals:
    void stateTextChanged(const QString& text);
    // A line for the console about what supervision did.
    void note(const QString& text);
    void lastAnswerChanged(const QString& text);
    void scheduleEvaluated(const tw::schedule::ScheduleDecision& decision, bool open);
    // The server could not be started; `message` tells the operator why.
    void startFailed(const QString& message);
    // A start's server lives after its launch wait.
    void serverStarted();
    // The reply to a console command, for the console below its echo.
    void commandReplied(const QString& text);

private:
    void showState(const QString& text);
    void setUpPlannedRestart();
    void claimFolder();
    // Sends the command to the program that supervises the folder, without waiting for it: a
    // failure is told by startFailed. A refusal only when there is no folder to send it for.
    std::optional<StartRefusal> forward(const QString& command);
    void followHolder();
    std::optional<StartRefusal> startServerDoc();
    void startWhenEnded();
    QDateTime now() const;

    Settings& m_settings;
    SupervisionSetup m_setup;
    Supervisor* m_supervisor = nullptr;
    ServerOutputCapture* m_output = nullptr;
    HangRestart* m_hangRestart = nullptr;
    IncidentReporter* m_incidents = nullptr;
    PlannedRestart* m_plannedRestart = nullptr;
    QString m_supervisorState; // the supervisor's last state text
    QString m_plannedCaption;  // a near planned restart, shown instead
    ServerTalk* m_talk = nullptr;
    platform::NativeHandle m_startedInput = platform::noHandle; // until its run begins talking
    std::unique_ptr<FolderClaim> m_claim;
    QString m_claimedFolder;
    CommandHistory m_history;
    QTimer m_holderPoll;                   // while another program supervises: its state
    ControlRequest* m_holderAsk = nullptr; // the poll waiting for its answer
    QTimer m_restartPoll;                  // a restart waits for the servers' end
    QDateTime m_restartDeadline;
    QString m_stateText;
    QString m_lastAnswer;
    QString* m_answerFailure = nullptr; // while a control socket's start runs: where its failure goes
    bool m_held = false;                // an update holds supervision
    bool m_startAfterHold = false;      // the server ran or was kept up when the hold began
    std::function<QJsonObject(const QJsonObject&)> m_moreCommands;
};

} // namespace tw
