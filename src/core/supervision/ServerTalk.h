#pragma once

#include "core/net/ListReplies.h"
#include "core/net/RconClient.h"
#include "platform/Platform.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <functional>

namespace tw {

class ControlRequest;
class ListQuery;

struct ServerTalkTimings {
    int listIntervalMs = 15'000; // the players and rules are asked for this often while they are followed
    int queryAnswerMs = 3'000;
    RconTimings rcon;
    // A command written to standard input: its answer is the output that follows, until the server
    // has been quiet for quietMs after it, or gave none for noOutputMs.
    int inputQuietMs = rconQuietMs;
    int inputNoOutputMs = 1'000;
};

// Talking to the running server: console commands, its players and its rules.
//
// A command goes to the server's standard input where the launcher holds it (the native server it
// started), else by rcon with the password the run read from server.cfg when it started. An empty
// password means rcon is off: the console says so, with how to set one, and nothing is sent. The
// password never shows: not in an echo, a reply or an error. An edit of server.cfg's password while
// the server runs applies from its next start, and the console says so.
class ServerTalk final : public QObject {
    Q_OBJECT
public:
    // How a command ended: answered (`text` is the reply) or not (`text` says why).
    using Done = std::function<void(bool answered, const QString& text)>;

    explicit ServerTalk(ServerTalkTimings timings = {}, QObject* parent = nullptr);
    ~ServerTalk() override;

    // A server run began on `port`, having read `password` from the server.cfg at `serverCfgPath`.
    // `input`: the write end of its standard input, taken over, or noHandle.
    void beginRun(quint16 port, QByteArray password, QString serverCfgPath, platform::NativeHandle input);
    // The run ended: nothing more is sent, the lists are emptied.
    void endRun();
    bool runs() const { return m_runs; }
    // Talks through the supervisor of `halfLifeFolder` from now on; empty: to the server of this
    // program's runs again.
    void talkThrough(const QString& halfLifeFolder);

    // Sends a console command; its echo, reply or error go to the console, and to `done`.
    void send(const QString& command, Done done = {});
    // The server's output, in which the answers to commands on its standard input come.
    void takeOutput(const QByteArray& bytes);

    // Asks for the players and rules now; `done` hears of the players' answer.
    void refreshLists(Done done = {});
    // While followed (someone shows them), the lists are asked for every listIntervalMs as long as
    // there is a server to ask; unfollowed, only when asked for.
    void followLists(bool follow);
    const QList<PlayerInfo>& players() const { return m_players; }
    const QList<RuleInfo>& rules() const { return m_rules; }

    // Kicks, or bans for `minutes` (0: for good) and kicks, the player of that name: the user id
    // comes from the server's status; the lists are asked for again afterwards.
    void kick(const QString& playerName);
    void ban(const QString& playerName, int minutes);

signals:
    // A line for the console: an echoed command ("> changelevel de_dust2"), an error, a notice.
    void note(const QString& text);
    // A reply to a command sent by rcon, for the console below its echo.
    void replied(const QString& text);
    void playersChanged(const QList<tw::PlayerInfo>& players);
    void rulesChanged(const QList<tw::RuleInfo>& rules);
    void runsChanged(bool runs);

private:
    // The lists' timer runs while they are followed and there is a server to ask.
    void pollLists();
    void sendToInput(const QString& command, Done done);
    void sendThroughHolder(const QString& command, Done done);
    void askHolderForLists();
    // Both lists are in (the rules answered or failed): whoever asked hears of it.
    void listsHeard();
    void finishInputCommand();
    void actOnPlayer(const QString& playerName, const std::function<QString(int userId)>& command);
    void listFailed(const QString& error, bool ofPlayers);
    void serverCfgChanged();
    QString hidden(QString text) const;

    ServerTalkTimings m_timings;
    bool m_runs = false;
    quint16 m_port = 0;
    QByteArray m_password;
    QString m_serverCfgPath;
    platform::NativeHandle m_input = platform::noHandle;
    RconClient* m_rcon = nullptr;
    QQueue<Done> m_rconWaiting;
    ListQuery* m_playersQuery = nullptr;
    ListQuery* m_rulesQuery = nullptr;
    QList<Done> m_playersWaiting;
    bool m_playersHeard = false; // since the lists were last asked for
    QString m_holderFolder;      // talking through its supervisor, when set
    ControlRequest* m_holderLists = nullptr;
    QTimer m_listTimer;
    bool m_followingLists = false;
    bool m_listsFailing = false; // a failing periodic query is told once, until one is answered
    QList<PlayerInfo> m_players;
    QList<RuleInfo> m_rules;
    // the command on standard input whose answer is being collected
    Done m_inputDone;
    QByteArray m_inputAnswer;
    QTimer m_inputQuiet;
    QFileSystemWatcher m_serverCfgWatch;
    bool m_toldPasswordEdit = false;
};

} // namespace tw
