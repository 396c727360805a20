/*
 * Carries commands and list queries between the launcher and a server in one of two ways. For a
 * run started here, between beginRun and endRun, commands go to the server's standard input when a
 * handle was given, else over rcon, and players and rules come from two list queries. After
 * talkThrough with a folder, both go as control requests to the program holding that folder.
 * Callers hear outcomes through Done callbacks, which are queued and answered with false when the
 * run ends or the route changes.
 */
#include "core/supervision/ServerTalk.h"

#include "core/control/ControlRequest.h"
#include "core/net/ListQuery.h"
#include "core/net/StatusPlayers.h"
#include "core/servercfg/RconPassword.h"

#include <QFileInfo>
#include <QJsonArray>

namespace tw {

namespace {

// Any control character, such as a line break or tab, makes the text more than one console line,
// so "status\nquit" is refused.
bool isOneLine(const QString& command) {
    for (const QChar c : command)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString notRunningText() {
    return QStringLiteral("No server is running: the command was not sent.");
}

} // namespace

ServerTalk::ServerTalk(ServerTalkTimings timings, QObject* parent)
    : QObject(parent)
    , m_timings(timings) {
    m_listTimer.setInterval(m_timings.listIntervalMs);
    connect(&m_listTimer, &QTimer::timeout, this, [this] { refreshLists(); });
    // After a command is written to standard input, this timer decides when its answer is over.
    m_inputQuiet.setSingleShot(true);
    m_inputQuiet.setTimerType(Qt::PreciseTimer);
    connect(&m_inputQuiet, &QTimer::timeout, this, &ServerTalk::finishInputCommand);
    connect(&m_serverCfgWatch, &QFileSystemWatcher::fileChanged, this, &ServerTalk::serverCfgChanged);
}

ServerTalk::~ServerTalk() {
    platform::closeInput(m_input);
}

void ServerTalk::beginRun(quint16 port, QByteArray password, QString serverCfgPath,
                          platform::NativeHandle input) {
    // A run still open is ended first, so its talkers and waiting callers do not outlive it.
    endRun();
    m_runs = true;
    m_port = port;
    m_password = std::move(password);
    m_serverCfgPath = std::move(serverCfgPath);
    m_input = input;
    m_toldPasswordEdit = false;
    m_listsFailing = false;
    const ServerPeer server{QHostAddress(QHostAddress::LocalHost), port};
    // Rcon is set up only with a password. Without one and without standard input, commands cannot
    // be sent, and a note says so at once.
    if (!m_password.isEmpty()) {
        m_rcon = new RconClient(server, m_password, m_timings.rcon, this);
        connect(m_rcon, &RconClient::note, this, &ServerTalk::note);
        // Answers and failures go to the oldest waiting caller, in the order send queued them; a
        // queued null Done is skipped.
        connect(m_rcon, &RconClient::replied, this, [this](const QString&, const QString& reply) {
            emit replied(reply);
            if (const Done done = m_rconWaiting.isEmpty() ? Done() : m_rconWaiting.dequeue())
                done(true, reply);
        });
        connect(m_rcon, &RconClient::failed, this, [this](const QString&, const QString& error) {
            emit note(error);
            if (const Done done = m_rconWaiting.isEmpty() ? Done() : m_rconWaiting.dequeue())
                done(false, error);
        });
    } else if (m_input == platform::noHandle) {
        emit note(rconOffText());
    }
    m_playersQuery = new ListQuery(ListKind::Players, server, m_timings.queryAnswerMs, this);
    m_rulesQuery = new ListQuery(ListKind::Rules, server, m_timings.queryAnswerMs, this);
    for (ListQuery* query : {m_playersQuery, m_rulesQuery}) {
        connect(query, &ListQuery::failed, this,
                [this, query](const QString& error) { listFailed(error, query == m_playersQuery); });
        connect(query, &ListQuery::note, this, &ServerTalk::note);
    }
    connect(m_playersQuery, &ListQuery::playersAnswered, this, [this](const QList<PlayerInfo>& players) {
        m_listsFailing = false;
        m_players = players;
        m_playersHeard = true;
        emit playersChanged(m_players);
        listsHeard();
    });
    connect(m_rulesQuery, &ListQuery::rulesAnswered, this, [this](const QList<RuleInfo>& rules) {
        m_rules = rules;
        emit rulesChanged(m_rules);
        listsHeard();
    });
    // server.cfg is watched only when it exists at the start.
    if (QFileInfo::exists(m_serverCfgPath))
        m_serverCfgWatch.addPath(m_serverCfgPath);
    pollLists();
    emit runsChanged(true);
}

void ServerTalk::talkThrough(const QString& halfLifeFolder) {
    // Passing the same folder again keeps the request in flight and its waiting callers.
    if (halfLifeFolder == m_holderFolder)
        return;
    endRun();
    if (m_holderLists)
        std::exchange(m_holderLists, nullptr)->cancel();
    // Callers waiting for lists from the previous route are told they will get none.
    const QString gone = QStringLiteral("The server is looked after elsewhere now.");
    for (const Done& done : std::exchange(m_playersWaiting, {}))
        done(false, gone);
    m_holderFolder = halfLifeFolder;
    m_listsFailing = false;
    pollLists();
}

void ServerTalk::followLists(bool follow) {
    m_followingLists = follow;
    pollLists();
}

void ServerTalk::pollLists() {
    // Lists are polled only while wanted and while there is a server to ask, whether it runs here
    // or is held elsewhere.
    if (m_followingLists && (m_runs || !m_holderFolder.isEmpty()))
        m_listTimer.start();
    else
        m_listTimer.stop();
}

void ServerTalk::endRun() {
    if (!m_runs)
        return;
    m_runs = false;
    pollLists();
    platform::closeInput(m_input);
    if (!m_serverCfgWatch.files().isEmpty())
        m_serverCfgWatch.removePaths(m_serverCfgWatch.files());
    // let go once the signal being handled (if any) has returned; nothing more is heard from them
    for (QObject* talker : std::initializer_list<QObject*>{std::exchange(m_rcon, nullptr),
                                                           std::exchange(m_playersQuery, nullptr),
                                                           std::exchange(m_rulesQuery, nullptr)}) {
        if (talker) {
            talker->disconnect(this);
            talker->deleteLater();
        }
    }
    // With the password cleared, hidden() masks nothing from here on.
    m_password.clear();
    const QString ended = QStringLiteral("The server ended before it answered.");
    // Rcon waiters may be null, as send queues every Done; the players queue holds only non-null
    // ones.
    for (const Done& done : std::exchange(m_rconWaiting, {}))
        if (done)
            done(false, ended);
    for (const Done& done : std::exchange(m_playersWaiting, {}))
        done(false, ended);
    // A standard-input command still collecting output is answered with what came so far.
    if (m_inputQuiet.isActive())
        finishInputCommand();
    m_players.clear();
    m_rules.clear();
    emit playersChanged(m_players);
    emit rulesChanged(m_rules);
    emit runsChanged(false);
}

void ServerTalk::send(const QString& typed, Done done) {
    const QString command = typed.trimmed();
    // Refusals go to the console and to the caller, while an empty command is told only to the
    // caller.
    const auto refuse = [this, &done](const QString& why) {
        emit note(why);
        if (done)
            done(false, why);
    };
    if (command.isEmpty()) {
        if (done)
            done(false, QStringLiteral("The command is empty."));
        return;
    }
    // A held folder goes before a run here.
    if (!m_holderFolder.isEmpty()) {
        sendThroughHolder(command, std::move(done));
        return;
    }
    if (!m_runs) {
        refuse(notRunningText());
        return;
    }
    // The echoed command has the rcon password masked.
    emit note(QStringLiteral("> ") + hidden(command));
    // Standard input is preferred to rcon when both exist.
    if (m_input != platform::noHandle) {
        sendToInput(command, std::move(done));
    } else if (m_rcon) {
        m_rconWaiting.enqueue(std::move(done));
        m_rcon->send(command);
    } else {
        refuse(rconOffText());
    }
}

void ServerTalk::sendToInput(const QString& command, Done done) {
    if (!isOneLine(command)) {
        const QString why = QStringLiteral("A command is one line of text; it was not sent.");
        emit note(why);
        if (done)
            done(false, why);
        return;
    }
    if (m_inputQuiet.isActive())
        finishInputCommand(); // the answer to the command before ends here
    // The line is sent with a newline, encoded by toStdString as UTF-8.
    if (!platform::writeInput(m_input, QString(command + QLatin1Char('\n')).toStdString())) {
        const QString why = QStringLiteral("The command could not be written to the server's standard input "
                                           "(the server does not read it, or has closed it).");
        emit note(why);
        if (done)
            done(false, why);
        return;
    }
    m_inputDone = std::move(done);
    m_inputAnswer.clear();
    // The first wait is inputNoOutputMs. Each piece of output then restarts it with inputQuietMs,
    // so the answer ends once the server stays quiet that long.
    m_inputQuiet.start(m_timings.inputNoOutputMs);
}

void ServerTalk::sendThroughHolder(const QString& command, Done done) {
    emit note(QStringLiteral("> ") + command);
    const QJsonObject request{{QStringLiteral("command"), QStringLiteral("rcon")},
                              {QStringLiteral("text"), command}};
    // The reply is read from the "reply" field, and any problem with the exchange is a failure for
    // the caller.
    ControlRequest::send(m_holderFolder, request, controlCommandAnswerTime, this,
                         [this, done = std::move(done)](const ControlExchange& exchange) {
                             if (const QString problem = exchange.problem(); !problem.isEmpty()) {
                                 emit note(problem);
                                 if (done)
                                     done(false, problem);
                                 return;
                             }
                             const QString reply = exchange.reply.value(QStringLiteral("reply")).toString();
                             emit replied(reply);
                             if (done)
                                 done(true, reply);
                         });
}

void ServerTalk::takeOutput(const QByteArray& bytes) {
    // Output is gathered only while a standard-input command waits for its answer; other output is
    // not kept here.
    if (!m_inputQuiet.isActive())
        return;
    m_inputAnswer += bytes;
    m_inputQuiet.start(m_timings.inputQuietMs);
}

void ServerTalk::finishInputCommand() {
    m_inputQuiet.stop();
    // The callback is taken out before it is called, so a send made from inside it starts a fresh
    // wait.
    const Done done = std::exchange(m_inputDone, {});
    if (done)
        done(true, hidden(QString::fromUtf8(std::exchange(m_inputAnswer, {}))));
}

void ServerTalk::refreshLists(Done done) {
    if (!m_holderFolder.isEmpty()) {
        if (done)
            m_playersWaiting.append(std::move(done));
        if (!m_holderLists) // one question at a time: its answer serves every asker
            askHolderForLists();
        return;
    }
    if (!m_runs) {
        if (done)
            done(false, QStringLiteral("No server is running."));
        return;
    }
    if (done)
        m_playersWaiting.append(std::move(done));
    // This is cleared so that listsHeard waits for this round's players answer rather than an
    // older one.
    m_playersHeard = false;
    m_playersQuery->ask();
    m_rulesQuery->ask();
}

void ServerTalk::askHolderForLists() {
    m_holderLists = ControlRequest::send(
        m_holderFolder, {{QStringLiteral("command"), QStringLiteral("players")}}, controlCommandAnswerTime,
        this, [this](const ControlExchange& exchange) {
            // This is cleared first, so a refresh asked from a callback below sends a new request.
            m_holderLists = nullptr;
            if (const QString problem = exchange.problem(); !problem.isEmpty()) {
                // the supervisor said it has no lists (no server runs): none are shown; a supervisor
                // that did not answer leaves the last ones
                if (exchange.answered() && !(m_players.isEmpty() && m_rules.isEmpty())) {
                    m_players.clear();
                    m_rules.clear();
                    emit playersChanged(m_players);
                    emit rulesChanged(m_rules);
                }
                // As a players failure, this fails the waiting callers and may tell the console.
                listFailed(problem, true);
                return;
            }
            m_listsFailing = false;
            m_players.clear();
            // Each player's name, score and seconds are read from its JSON object, and each rule
            // is a key with its text value.
            for (const QJsonValue& entry : exchange.reply.value(QStringLiteral("players")).toArray()) {
                const QJsonObject player = entry.toObject();
                m_players.append({player.value(QStringLiteral("name")).toString(),
                                  player.value(QStringLiteral("score")).toInt(),
                                  player.value(QStringLiteral("seconds")).toDouble()});
            }
            m_rules.clear();
            const QJsonObject rules = exchange.reply.value(QStringLiteral("rules")).toObject();
            for (auto rule = rules.begin(); rule != rules.end(); ++rule)
                m_rules.append({rule.key(), rule.value().toString()});
            emit playersChanged(m_players);
            emit rulesChanged(m_rules);
            for (const Done& done : std::exchange(m_playersWaiting, {}))
                done(true, {});
        });
}

void ServerTalk::listsHeard() {
    // Waiting callers are answered only when the players are in and the rules are not still
    // awaited.
    if (!m_playersHeard || (m_rulesQuery && m_rulesQuery->isWaiting()))
        return;
    for (const Done& done : std::exchange(m_playersWaiting, {}))
        done(true, {});
}

void ServerTalk::listFailed(const QString& error, bool ofPlayers) {
    // This is recorded before the callers are answered, as answering empties the queue.
    const bool asked = !m_playersWaiting.isEmpty();
    if (!ofPlayers) {
        listsHeard(); // the players may be in: the rules do not hold them up
    } else {
        for (const Done& done : std::exchange(m_playersWaiting, {}))
            done(false, error);
    }
    // the periodic queries tell a failure once, until one is answered; one asked for always
    if (asked || !m_listsFailing)
        emit note(error);
    // Of the two list queries, only a players answer clears this flag; a rules answer does not.
    m_listsFailing = true;
}

void ServerTalk::kick(const QString& playerName) {
    // The player's user id comes from a fresh status reply, not from the list shown.
    actOnPlayer(playerName, [](int userId) { return kickCommand(userId); });
}

void ServerTalk::ban(const QString& playerName, int minutes) {
    actOnPlayer(playerName, [minutes](int userId) { return banCommand(userId, minutes); });
}

void ServerTalk::actOnPlayer(const QString& playerName, const std::function<QString(int userId)>& command) {
    send(QStringLiteral("status"), [this, playerName, command](bool answered, const QString& reply) {
        if (!answered)
            return; // the console has the reason
        for (const StatusPlayer& player : readStatusPlayers(reply)) {
            // Names must match exactly and the first match is acted on. The lists are asked for
            // again once the command is answered or fails.
            if (player.name == playerName) {
                send(command(player.userId), [this](bool, const QString&) { refreshLists(); });
                return;
            }
        }
        emit note(QStringLiteral("%1 is not on the server any more; nothing was sent.").arg(playerName));
    });
}

void ServerTalk::serverCfgChanged() {
    // a file replaced whole is watched anew
    if (QFileInfo::exists(m_serverCfgPath) && !m_serverCfgWatch.files().contains(m_serverCfgPath))
        m_serverCfgWatch.addPath(m_serverCfgPath);
    // Example: a password changed in the file is told to the console once. If it is changed back,
    // the flag resets, so a later change is told again.
    const bool edited = rconPasswordOfFile(m_serverCfgPath) != m_password;
    if (edited && !m_toldPasswordEdit && m_runs)
        emit note(QStringLiteral("rcon_password in server.cfg was changed while the server runs: the server "
                                 "reads it when it starts, so the new password applies from its next start. "
                                 "Until then the launcher uses the one the server started with."));
    m_toldPasswordEdit = edited;
}

// Every occurrence of the password in the text becomes eight asterisks; with no password the text
// is unchanged.
QString ServerTalk::hidden(QString text) const {
    if (!m_password.isEmpty())
        text.replace(QString::fromUtf8(m_password), QStringLiteral("********"));
    return text;
}

} // namespace tw
