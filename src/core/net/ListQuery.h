#pragma once

#include "core/net/ListReplies.h"
#include "core/net/ServerPeer.h"
#include "core/net/SplitReplies.h"

#include <QObject>
#include <QTimer>

class QUdpSocket;

namespace tw {

// How long a query waits for its answer.
inline constexpr int queryAnswerMs = 3000;

// Asks a server for its player list or its rules: the query, the challenge sent back once, the
// answer put together from its parts. Only the asked server is heard; once a question is answered,
// a second copy of the answer is passed over. A malformed answer or none in time fails the question
// and nothing more is sent for it.
class ListQuery final : public QObject {
    Q_OBJECT
public:
    ListQuery(ListKind kind, ServerPeer server, int answerMs = queryAnswerMs, QObject* parent = nullptr);
    ~ListQuery() override;

    // Asks anew; the answer to an earlier question still awaited is no longer taken.
    void ask();
    bool isWaiting() const { return m_waiting; }
    const ServerPeer& server() const { return m_server; }

signals:
    void playersAnswered(const QList<tw::PlayerInfo>& players);
    void rulesAnswered(const QList<tw::RuleInfo>& rules);
    // The question ended with no answer; `error` is one line for the console.
    void failed(const QString& error);
    // Something heard along the way that did not end the question (a datagram from elsewhere).
    void note(const QString& text);

private:
    void readDatagrams();
    void fail(const QString& error);
    QString what() const;

    ListKind m_kind;
    ServerPeer m_server;
    QUdpSocket* m_socket = nullptr;
    QTimer m_answerTimer;
    SplitReplies m_parts;
    bool m_waiting = false;
    bool m_challengeSent = false;
    bool m_toldDropped = false;
};

} // namespace tw
