#pragma once

#include "core/process/ServerLog.h"

#include <QDateTime>
#include <QObject>
#include <cstdint>
#include <memory>

namespace tw {

class ServerOutputReader;

// Keeps the output of each server run: read from the captured pipe as it comes, written to the
// run's log and handed on for the console. The logs of each Half-Life folder's server go to a
// folder of their own below the log folder (see setHalfLifeFolder), pruned on their own.
class ServerOutputCapture final : public QObject {
    Q_OBJECT
public:
    explicit ServerOutputCapture(ServerLogFolder logs, QObject* parent = nullptr);
    ~ServerOutputCapture() override;

    QString logFolder() const { return m_logs.folder(); }
    // The server of the runs that begin from now on lies in `halfLifePath`: their logs go to its
    // folder below the log folder (ServerLogFolder::forHalfLifeFolder). Empty: the log folder itself.
    void setHalfLifeFolder(const QString& halfLifePath);
    // The folder of the run logs of the server in `halfLifePath`.
    QString runLogFolder(const QString& halfLifePath) const {
        return m_logs.forHalfLifeFolder(halfLifePath).folder();
    }
    // The log the current run's output goes to; empty when no run is being captured (none began,
    // or its output ended, or endRun was called).
    QString currentLogPath() const;

    // The log of the current or the last run; empty before the first run.
    QString lastLogPath() const { return m_lastLogPath; }

    // A server started at `started` writes to `output`: a new run log, and reading begins.
    // Any earlier run is let go first.
    void beginRun(std::intptr_t output, const QDateTime& started);
    // Stops reading; call before the pipe's handle is closed. What was read stays in the log.
    void endRun();

signals:
    // A run log was opened at `logPath`; `problem` says why nothing is written there, if so.
    void runStarted(const QString& logPath, const QString& problem);
    void received(const QByteArray& bytes);
    // The server's end of the pipe closed.
    void outputEnded();

private:
    // The run's output is complete: its log is closed and let go.
    void finishRun();

    ServerLogFolder m_logs;
    QString m_halfLifePath;
    ServerLogFolder m_runLogs; // the folder of the current run's log
    std::unique_ptr<ServerRunLog> m_log;
    QString m_lastLogPath;
    std::unique_ptr<ServerOutputReader> m_reader;
};

} // namespace tw
