#pragma once

#include <QJsonObject>
#include <QString>
#include <chrono>

namespace tw {

// Why a request found no answer.
enum class ControlFailure {
    None,
    NoSupervisor, // nothing listens on the folder's socket
    Refused,      // the supervisor closed the connection without an answer
    TimedOut,     // no whole answer within the time given
    BadAnswer,    // the answer is not one JSON object on one line
    Unreachable,  // no private runtime folder, or the socket cannot be used
};

struct ControlExchange {
    ControlFailure failure = ControlFailure::None;
    QJsonObject reply; // the supervisor's answer when there is no failure
    QString error;     // one sentence for the operator when there is one

    bool answered() const { return failure == ControlFailure::None; }
    // Why the request did not get its way: the failure, or the supervisor's "error" when it
    // answered {"ok": false}; empty when it did.
    QString problem() const;
};

inline constexpr std::chrono::milliseconds controlAnswerTime = std::chrono::seconds(5);
// A request that waits for the game server (a console command by rcon: its challenge and its reply
// may each take up to 3 s to come).
inline constexpr std::chrono::milliseconds controlCommandAnswerTime = std::chrono::seconds(9);
// The longest answer line taken.
inline constexpr qint64 maxControlAnswerBytes = 1024 * 1024;

// Sends `request` to the supervisor of `halfLifeFolder` and waits, blocking, for its one-line
// answer: connecting, sending and reading all end within `timeout`. Needs no running event loop,
// only a QCoreApplication. A program with a window asks by ControlRequest instead, which never blocks.
ControlExchange sendControlRequest(const QString& halfLifeFolder, const QJsonObject& request,
                                   std::chrono::milliseconds timeout = controlAnswerTime);

// True when a supervisor of `halfLifeFolder` accepts connections on its socket.
bool supervisorRuns(const QString& halfLifeFolder);

// True when something accepts connections on the local socket `socketName` within `timeout`.
bool controlSocketAccepts(const QString& socketName,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace tw
