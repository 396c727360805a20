#pragma once

#include "core/process/ServerLog.h"

#include <QDateTime>
#include <QObject>
#include <cstdint>
#include <memory>

namespace tw {

class ServerOutputReader;

// Keeps the output of each server run: read from the captured pipe as it comes, written to the
// run's log and handed on for the console.
class ServerOutputCapture final : public QObject {
    Q_OBJECT
public:
    explicit ServerOutputCapture(ServerLogFolder logs, QObject* parent = nullptr);
    ~ServerOutputCapture() override;

    QString logFolder() const { return m_logs.folder(); }
    // The log of the current or last run; empty before the first run.
    QString currentLogPath() const { return m_lastLogPath; }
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
    ServerLogFolder m_logs;
    std::unique_ptr<ServerRunLog> m_log;
    QString m_lastLogPath;
    std::unique_ptr<ServerOutputReader> m_reader;
};

} // namespace tw
