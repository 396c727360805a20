/*
 * Brings together, for the Half-Life folder in the settings, the Supervisor that starts and
 * watches the server, output capture, hang restarts, incident reports, console talk and planned
 * restarts. FolderClaim decides whether this program holds the folder. While it does, start, stop
 * and restart act on the local Supervisor. Otherwise they are forwarded over the control socket to
 * the holder, whose status is polled every holderPollMs. answer and answerLater serve that
 * socket's requests. hold and release let an update stop the server and later start it again;
 * while held, start is refused and schedule ticks are ignored.
 */
#include "core/supervision/Supervision.h"

#include "core/control/ControlRequest.h"
#include "core/process/FolderServers.h"
#include "core/process/ProgramStart.h"
#include "core/process/RunStateText.h"
#include "core/process/ServerEndText.h"
#include "core/process/ServerLog.h"
#include "core/process/ServerOutputCapture.h"
#include "core/process/ServerProgram.h"
#include "core/process/ServerStartRequest.h"
#include "core/servercfg/RconPassword.h"
#include "core/settings/Settings.h"
#include "core/supervision/FolderClaim.h"
#include "core/supervision/HangRestart.h"
#include "core/supervision/LaunchValues.h"
#include "core/supervision/PlannedRestart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSysInfo>
#include <utility>

namespace tw {

namespace {
constexpr int restartPollMs = 100;
constexpr int holderPollMs = 2000;

QJsonObject done(const QString& message) {
    return {{QStringLiteral("ok"), true}, {QStringLiteral("message"), message}};
}

QJsonObject failed(const QString& error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}
} // namespace

Supervision::Supervision(Settings& settings, SupervisionSetup setup, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_setup(std::move(setup))
    , m_stateText(idleText()) {
    if (!m_setup.startProgram)
        m_setup.startProgram = platform::startProgram;
    // Kept local and captured by the startProcess lambda below; a setup without its own starter
    // uses the platform's.
    const ProcessStarter startProcess = m_setup.startProcess ? m_setup.startProcess : platform::startProcess;

    const QString logFolder =
        m_setup.serverLogFolder.isEmpty() ? ServerLogFolder::standardFolder() : m_setup.serverLogFolder;
    m_output = new ServerOutputCapture(ServerLogFolder(logFolder), this);
    // the typed commands are kept beside the run logs
    m_history = CommandHistory(QFileInfo(logFolder).dir().filePath(QStringLiteral("command-history")));

    SupervisorSetup supervisorSetup;
    supervisorSetup.timings = m_setup.timings;
    // Every clock read goes through now(), so a clock given in the setup drives the supervisor,
    // incidents and planned restarts alike.
    supervisorSetup.now = [this] { return now(); };
    supervisorSetup.halfLifePath = [this] { return m_settings.value().halfLifePath; };
    supervisorSetup.serverStart = [this] {
        return directServerStart(launchValuesOf(m_settings.value()), currentStartHost());
    };
    // every server's output goes to its run log; the native server's standard input is held for
    // console commands
    supervisorSetup.startProcess = [this, startProcess](const platform::StartRequest& asked) {
        platform::StartRequest request = asked;
        // Standard input is piped only when the folder's server program is the native Linux one;
        // other servers get commands by rcon.
        request.feedInput = serverProgramIn(m_settings.value().halfLifePath, currentStartHost()) ==
                            ServerProgram::NativeLinux;
        std::optional<platform::StartedProcess> started = startProcess(request);
        // A run log begins only when the started process handed back an output handle.
        if (started && started->output != platform::noHandle) {
            m_output->setHalfLifeFolder(m_settings.value().halfLifePath);
            m_output->beginRun(started->output, now());
        }
        // Closes an input from an earlier start that was never handed to ServerTalk. The new one
        // waits in m_startedInput until processStarted passes it on through beginTalking.
        platform::closeInput(m_startedInput);
        if (started)
            m_startedInput = std::exchange(started->input, platform::noHandle);
        return started;
    };
    m_supervisor = new Supervisor(std::move(supervisorSetup), this);
    // a near planned restart stands in the caption instead of the supervisor's state
    connect(m_supervisor, &Supervisor::stateTextChanged, this, [this](const QString& text) {
        // The supervisor's text is always kept, so it can be shown again when the planned-restart
        // caption clears.
        m_supervisorState = text;
        if (m_plannedCaption.isEmpty())
            showState(text);
    });
    // a start asked for over the control socket is answered with its failure, not shown here
    connect(m_supervisor, &Supervisor::startFailed, this, [this](const QString& message) {
        // m_answerFailure is set only while answer handles "start". A failure emitted during that
        // call goes into the reply instead of the startFailed signal.
        if (m_answerFailure)
            *m_answerFailure = message;
        else
            emit startFailed(message);
    });
    connect(m_supervisor, &Supervisor::serverStarted, this, &Supervision::serverStarted);
    connect(m_supervisor, &Supervisor::scheduleTickDue, this, &Supervision::scheduleTick);
    connect(m_supervisor, &Supervisor::serverEnded, this,
            [this](const ServerEnd& end) { emit note(serverEndText(end)); });
    // an administrator's launcher could end anybody's server: it says that it leaves them alone
    if (const QString othersNote = otherUsersServersNote(); !othersNote.isEmpty())
        connect(m_supervisor, &Supervisor::processStarted, this,
                [this, othersNote] { emit note(othersNote); });

    m_hangRestart = new HangRestart(
        *m_supervisor, m_setup.hangTimings, [this] { return queryPortFor(m_settings.value().port); }, this);
    m_hangRestart->setEnabled(m_settings.value().restartIfHung);
    connect(&m_settings, &Settings::changed, m_hangRestart,
            [this](const ServerSettings& value) { m_hangRestart->setEnabled(value.restartIfHung); });
    // The hang check's status becomes lastAnswer, which status() reports and which programs that
    // do not hold the folder read when they poll.
    connect(m_hangRestart, &HangRestart::statusChanged, this, [this](const QString& text) {
        m_lastAnswer = text;
        emit lastAnswerChanged(text);
    });
    connect(m_hangRestart, &HangRestart::serverHung, this,
            [this](const QString& text, const QString& caption) {
                emit note(text);
                showState(caption);
            });

    IncidentReporter::Setup incidents;
    incidents.settings = [this] { return m_settings.value().alerts; };
    incidents.serverName = [this]() -> QString {
        // For example, host "box" with port " 27015 " gives "box:27015".
        return QSysInfo::machineHostName() + u':' + m_settings.value().port.trimmed();
    };
    incidents.now = [this] { return now(); };
    incidents.historyFolder = [this] { return m_output->runLogFolder(m_settings.value().halfLifePath); };
    incidents.timings = m_setup.alertTimings;
    m_incidents = new IncidentReporter(*m_supervisor, *m_output, std::move(incidents), this);
    connect(m_incidents, &IncidentReporter::note, this, &Supervision::note);

    m_talk = new ServerTalk(m_setup.talkTimings, this);
    connect(m_talk, &ServerTalk::note, this, &Supervision::note);
    connect(m_talk, &ServerTalk::replied, this, &Supervision::commandReplied);
    // Server output feeds ServerTalk, which collects the answers to commands written to standard
    // input.
    connect(m_output, &ServerOutputCapture::received, m_talk, &ServerTalk::takeOutput);
    // the password is the one the server reads as it starts
    const auto beginTalking = [this] {
        const ServerSettings& value = m_settings.value();
        const QString serverCfg = serverCfgPathOf(value.halfLifePath, value.mod);
        // server.cfg is read again at every start or adoption. std::exchange hands the input over
        // and leaves noHandle here, so the destructor does not close it a second time.
        m_talk->beginRun(queryPortFor(value.port), rconPasswordOfFile(serverCfg), serverCfg,
                         std::exchange(m_startedInput, platform::noHandle));
    };
    connect(m_supervisor, &Supervisor::processStarted, m_talk, beginTalking);
    // a server found running gets commands by rcon (its standard input is not the launcher's)
    connect(m_supervisor, &Supervisor::processAdopted, m_talk, beginTalking);
    connect(m_supervisor, &Supervisor::processEnded, m_talk, &ServerTalk::endRun);

    setUpPlannedRestart();

    m_restartPoll.setInterval(restartPollMs);
    connect(&m_restartPoll, &QTimer::timeout, this, &Supervision::startWhenEnded);

    m_claim = std::make_unique<FolderClaim>(
        m_setup.programName, [this](const QJsonObject& request) { return answer(request); },
        [this](const QJsonObject& request, const ControlServer::Answer& reply) {
            return answerLater(request, reply);
        });
    m_holderPoll.setInterval(holderPollMs);
    connect(&m_holderPoll, &QTimer::timeout, this, &Supervision::followHolder);
    // Only a change of folder claims again; other setting changes leave the claim as it is.
    connect(&m_settings, &Settings::changed, this, [this](const ServerSettings& value) {
        if (value.halfLifePath != m_claimedFolder)
            claimFolder();
    });
    claimFolder();
}

Supervision::~Supervision() {
    // Closes an input that no processStarted took over.
    platform::closeInput(m_startedInput);
}

bool Supervision::supervises() const {
    return m_claim->holds();
}

QString Supervision::holder() const {
    return m_claim->holder();
}

// Order matters. The old folder's pending holder request is dropped and its supervision suspended
// before the new folder is claimed, so nothing armed for the old folder acts on the new one.
void Supervision::claimFolder() {
    m_claimedFolder = m_settings.value().halfLifePath;
    m_history.setHalfLifeFolder(m_claimedFolder);
    m_holderPoll.stop();
    if (m_holderAsk) // an answer about the folder before is of no use
        std::exchange(m_holderAsk, nullptr)->cancel();
    if (m_claim->holds()) // a new folder: what was armed for the old one ends with it
        suspend();
    // Claimed: commands go to this program's own server. A control-socket problem is still
    // reported, but the claim stands.
    if (m_claim->claim(m_claimedFolder)) {
        m_talk->talkThrough({});
        if (!m_claim->socketProblem().isEmpty())
            emit note(m_claim->socketProblem());
        return;
    }
    if (m_claim->holder().isEmpty()) {
        m_talk->talkThrough({});
        return; // no folder
    }
    // Another program holds the folder: commands go through its supervisor, and its state is
    // polled and shown here.
    m_talk->talkThrough(m_claimedFolder);
    emit note(m_claim->holder());
    m_holderPoll.start();
    followHolder();
}

void Supervision::followHolder() {
    // Only one status request is in flight at a time. A slow holder skips ticks instead of piling
    // them up.
    if (m_holderAsk)
        return; // the poll before is still waiting for its answer
    m_holderAsk = ControlRequest::send(
        m_claimedFolder, {{QStringLiteral("command"), QStringLiteral("status")}}, controlAnswerTime, this,
        [this](const ControlExchange& exchange) {
            m_holderAsk = nullptr;
            if (exchange.failure == ControlFailure::NoSupervisor) {
                // The holder has no supervisor any more, so claimFolder tries to take the folder
                // over.
                claimFolder(); // the holder has gone: this program may take the folder over
                return;
            }
            // Other failures are ignored; the next poll tries again.
            if (!exchange.answered())
                return;
            const QString text = exchange.reply.value(QStringLiteral("stateText")).toString();
            // An empty state text from the holder leaves the shown state unchanged.
            if (!text.isEmpty() && text != m_stateText)
                showState(text);
            const QString answer = exchange.reply.value(QStringLiteral("lastAnswer")).toString();
            if (answer != m_lastAnswer) {
                m_lastAnswer = answer;
                emit lastAnswerChanged(answer);
            }
        });
}

// Returns at once with no refusal unless no folder is set. A failure arrives later through
// startFailed. Success polls the holder at once, so its new state shows without waiting for the
// next tick.
std::optional<StartRefusal> Supervision::forward(const QString& command) {
    if (m_claimedFolder.isEmpty())
        return StartRefusal{QStringLiteral("No Half-Life folder is set.")};
    ControlRequest::send(m_claimedFolder, {{QStringLiteral("command"), command}}, controlAnswerTime, this,
                         [this](const ControlExchange& exchange) {
                             if (const QString problem = exchange.problem(); !problem.isEmpty())
                                 emit startFailed(problem);
                             else
                                 followHolder();
                         });
    return std::nullopt;
}

QJsonObject Supervision::answer(const QJsonObject& request) {
    const QString command = request.value(QStringLiteral("command")).toString();
    if (command == u"status")
        return status();
    if (command == u"start") {
        QString failure;
        // Points at a local variable only for the duration of start(), and is cleared before
        // returning so later failures reach the signal.
        m_answerFailure = &failure;
        const std::optional<StartRefusal> refusal = start();
        m_answerFailure = nullptr;
        if (refusal)
            return failed(refusal->text);
        return failure.isEmpty() ? done(m_stateText) : failed(failure);
    }
    if (command == u"stop") {
        stop();
        return done(m_stateText);
    }
    if (command == u"restart") {
        restart();
        // The reply comes before the server is up again; startWhenEnded starts it once the old one
        // has ended.
        return done(QStringLiteral("The server is stopped and started again."));
    }
    if (command == u"events") {
        QJsonObject reply = done(QStringLiteral("The incidents of the last 30 days."));
        reply.insert(QStringLiteral("events"), m_incidents->history());
        return reply;
    }
    // The handler added through addCommands, such as the update commands, is asked next. An empty
    // object from it counts as not handled.
    if (m_moreCommands)
        if (QJsonObject more = m_moreCommands(request); !more.isEmpty())
            return more;
    return failed(QStringLiteral("Unknown command \"%1\".").arg(command));
}

// Returns true for "rcon" and "players", whose reply is called once ServerTalk answers. Returns
// false for any other command.
bool Supervision::answerLater(const QJsonObject& request,
                              const std::function<void(const QJsonObject&)>& reply) {
    const QString command = request.value(QStringLiteral("command")).toString();
    if (command == u"rcon") {
        m_talk->send(
            request.value(QStringLiteral("text")).toString(), [reply](bool answered, const QString& text) {
                reply(answered ? QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("reply"), text}}
                               : failed(text));
            });
        return true;
    }
    if (command == u"players") {
        m_talk->refreshLists([this, reply](bool answered, const QString& text) {
            if (!answered) {
                reply(failed(text));
                return;
            }
            QJsonArray players;
            for (const PlayerInfo& player : m_talk->players())
                players.append(QJsonObject{{QStringLiteral("name"), player.name},
                                           {QStringLiteral("score"), player.score},
                                           {QStringLiteral("seconds"), player.seconds}});
            QJsonObject rules;
            // Rules become one object keyed by name; a repeated name keeps the last value.
            for (const RuleInfo& rule : m_talk->rules())
                rules.insert(rule.name, rule.value);
            reply({{QStringLiteral("ok"), true},
                   {QStringLiteral("players"), players},
                   {QStringLiteral("rules"), rules}});
        });
        return true;
    }
    return false;
}

void Supervision::sendCommand(const QString& command) {
    // The command is recorded in the folder's history before it is sent, even if sending fails.
    m_history.add(command);
    m_talk->send(command);
}

QDateTime Supervision::now() const {
    return m_setup.now ? m_setup.now() : QDateTime::currentDateTime();
}

void Supervision::setUpPlannedRestart() {
    PlannedRestartHooks hooks;
    hooks.now = [this] { return now(); };
    // A planned restart sees a server only when this program holds the folder and the supervisor
    // has a process id above 0.
    hooks.serverRuns = [this] { return supervises() && m_supervisor->serverPid() > 0; };
    hooks.serverStarted = [this] { return m_supervisor->serverStartTime(); };
    hooks.send = [this](const QString& command, std::function<void(bool, const QString&)> done) {
        m_talk->send(command, std::move(done));
    };
    hooks.askPlayers = [this](std::function<void(bool, const QString&)> done) {
        m_talk->refreshLists(std::move(done));
    };
    hooks.playerCount = [this] { return int(m_talk->players().size()); };
    hooks.restart = [this] { restart(); };
    m_plannedRestart = new PlannedRestart(std::move(hooks), this);
    m_plannedRestart->setSettings(m_settings.value().plannedRestart);
    connect(&m_settings, &Settings::changed, m_plannedRestart,
            [this](const ServerSettings& value) { m_plannedRestart->setSettings(value.plannedRestart); });
    connect(m_supervisor, &Supervisor::processStarted, m_plannedRestart, &PlannedRestart::serverStarted);
    connect(m_plannedRestart, &PlannedRestart::note, this, &Supervision::note);
    connect(m_plannedRestart, &PlannedRestart::captionChanged, this, [this](const QString& text) {
        m_plannedCaption = text;
        // An empty caption gives the caption back to the supervisor's latest state text.
        showState(text.isEmpty() ? m_supervisorState : text);
    });
    connect(m_plannedRestart, &PlannedRestart::restarted, this, [this] {
        m_incidents->report(Alert{AlertKind::PlannedRestart, QStringLiteral("planned restart done"), {}, {}});
    });
}

void Supervision::showState(const QString& text) {
    m_stateText = text;
    emit stateTextChanged(text);
}

std::optional<StartRefusal> Supervision::start() {
    if (!supervises())
        return forward(QStringLiteral("start")); // a failure comes later, by startFailed
    // Stopping the restart poll keeps a pending restart from starting the server a second time
    // after this start.
    m_restartPoll.stop();
    if (m_held)
        return StartRefusal{
            QStringLiteral("The server is being updated; it can be started when the update is over.")};
    const ServerSettings& settings = m_settings.value();
    // An empty map is refused before any start mode is chosen.
    if (settings.map.isEmpty())
        return StartRefusal{QStringLiteral("Please select starting map"), true, true};
    using Mode = Supervisor::StartMode;
    if (settings.serverDoc == Qt::Checked)
        return startServerDoc();
    // A schedule that is checked or partly checked wins over always-up; with neither, the server
    // starts once now.
    if (settings.schedule.enabled != Qt::Unchecked)
        m_supervisor->operatorStart(Mode::Schedule);
    else if (settings.alwaysUp == Qt::Checked)
        m_supervisor->operatorStart(Mode::KeepUp);
    else
        m_supervisor->operatorStart(Mode::Now);
    return std::nullopt;
}

// Refuses when the folder's server program cannot run under ServerDoc, or when a server of this
// folder is already up. Otherwise the supervisor is told the start happens elsewhere, and the
// ServerDoc program is launched through startProgram.
std::optional<StartRefusal> Supervision::startServerDoc() {
    const ServerSettings& settings = m_settings.value();
    const ServerProgram program = serverProgramIn(settings.halfLifePath, currentStartHost());
    if (const std::optional<QString> refusal = serverDocRefusal(program))
        return StartRefusal{*refusal};
    m_supervisor->refresh();
    if (m_supervisor->serverUp()) // ServerDoc would start a second server of this folder
        return StartRefusal{alreadyRunningText()};
    m_supervisor->operatorStart(Supervisor::StartMode::Elsewhere);
    // ServerDoc watches the server itself; its own process is not looked after.
    const auto prepared = prepareStart(serverDocCall(launchValuesOf(settings)), currentStartHost());
    if (const auto* problem = std::get_if<StartProblem>(&prepared))
        return StartRefusal{startProblemText(*problem)};
    const platform::StartRequest request = startRequestFor(std::get<ProgramCall>(prepared));
    if (!m_setup.startProgram(request.program, request.args, request.workingDir, request.show))
        return StartRefusal{startErrorText(), false, false};
    return std::nullopt;
}

void Supervision::stop() {
    if (!supervises()) {
        if (const std::optional<StartRefusal> refusal = forward(QStringLiteral("stop")))
            emit startFailed(refusal->text);
        return;
    }
    m_restartPoll.stop();
    m_startAfterHold = false; // the operator's Stop outlasts an update's hold
    m_supervisor->stop();
}

void Supervision::restart() {
    if (!supervises()) {
        if (const std::optional<StartRefusal> refusal = forward(QStringLiteral("restart")))
            emit startFailed(refusal->text);
        return;
    }
    stop();
    // Allows the stop's grace time plus two launch waits. For example, a grace of 10 000 ms and a
    // launch wait of 5 000 ms give a 20 000 ms deadline.
    m_restartDeadline =
        now().addMSecs(m_setup.timings.stopGrace.count() + 2 * m_setup.timings.launchWait.count());
    m_restartPoll.start();
    // Checked once at once, so a server that is already down is started without waiting for the
    // poll.
    startWhenEnded();
}

void Supervision::startWhenEnded() {
    m_supervisor->refresh();
    // Waits while the server is up and the deadline has not passed. Any other outcome, a start, a
    // refusal or giving up, happens once and stops the poll.
    if (m_supervisor->serverUp()) {
        if (now() < m_restartDeadline)
            return;
        emit note(QStringLiteral("The server did not end; it is not started again."));
    } else if (const std::optional<StartRefusal> refusal = start()) {
        emit startFailed(refusal->text);
    }
    m_restartPoll.stop();
}

void Supervision::scheduleTick() {
    // Schedule ticks are ignored while another program holds the folder or an update holds it.
    if (!supervises() || m_held)
        return;
    const schedule::ScheduleDecision decision =
        schedule::CheckSchedule(scheduleInputsOf(m_settings.value().schedule, now()));
    // The server is wanted only when both the day and the time match.
    const bool open = decision.DayMatch && decision.TimeMatch;
    m_supervisor->applySchedule(open);
    emit scheduleEvaluated(decision, open);
}

void Supervision::suspend() {
    m_restartPoll.stop();
    // Stopping the restart poll first keeps a pending restart from starting the server after the
    // suspend.
    m_supervisor->suspend();
}

void Supervision::hold() {
    // A second hold changes nothing, so the first hold's record of whether to start again is kept.
    if (m_held)
        return;
    m_supervisor->refresh();
    // The server is started again after the update when it was up, kept up, scheduled or waiting
    // to restart.
    m_startAfterHold = m_supervisor->serverUp() || m_supervisor->keepsUp() || m_supervisor->schedules() ||
                       m_restartPoll.isActive();
    m_held = true;
    m_restartPoll.stop();
    m_supervisor->stop();
    showState(QStringLiteral("Tarnwick: Updating the server"));
}

std::optional<StartRefusal> Supervision::release() {
    if (!m_held)
        return std::nullopt;
    m_held = false;
    showState(idleText());
    // std::exchange clears the flag, so a later release cannot start the server from the same
    // hold.
    if (!std::exchange(m_startAfterHold, false))
        return std::nullopt;
    return start();
}

void Supervision::addCommands(std::function<QJsonObject(const QJsonObject&)> handler) {
    // There is room for one handler; a second call replaces the first.
    m_moreCommands = std::move(handler);
}

QJsonObject Supervision::status() {
    // Refreshes first, so running, pid and uptime describe the server as it is now, not as of the
    // last poll.
    m_supervisor->refresh();
    const bool running = m_supervisor->serverUp();
    const QDateTime started = m_supervisor->serverStartTime();
    QJsonObject status{
        {QStringLiteral("ok"), true},
        {QStringLiteral("running"), running},
        {QStringLiteral("stateText"), m_stateText},
        {QStringLiteral("pid"), qint64(m_supervisor->serverPid())},
        {QStringLiteral("uptime"), running ? m_supervisor->uptimeText() : QString()},
        {QStringLiteral("uptimeSeconds"), running && started.isValid() ? started.secsTo(now()) : 0},
        {QStringLiteral("restarts"), m_supervisor->restarts()},
        {QStringLiteral("quickExits"), m_supervisor->quickExits()},
        {QStringLiteral("lastAnswer"), m_lastAnswer},
        {QStringLiteral("log"), m_output->lastLogPath()},
        {QStringLiteral("halfLifeFolder"), m_settings.value().halfLifePath},
        {QStringLiteral("supervisor"), m_setup.programName},
        {QStringLiteral("supervisorPid"), QCoreApplication::applicationPid()},
    };
    return status;
}

} // namespace tw
