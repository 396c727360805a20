/*
 * Ties each server run's pipe to a run log. beginRun ends any earlier run, picks the log folder
 * for the Half-Life folder set at that moment, opens the run log, and creates a reader. The
 * reader's bytes are written to the log and emitted again. A run finishes when the reader reports
 * the pipe's end or when endRun is called.
 */
#include "core/process/ServerOutputCapture.h"

#include "core/process/ServerOutputReader.h"

namespace tw {

ServerOutputCapture::ServerOutputCapture(ServerLogFolder logs, QObject* parent)
    : QObject(parent)
    , m_logs(std::move(logs))
    , m_runLogs(m_logs) {}

ServerOutputCapture::~ServerOutputCapture() {
    endRun();
}

void ServerOutputCapture::setHalfLifeFolder(const QString& halfLifePath) {
    m_halfLifePath = halfLifePath;
}

QString ServerOutputCapture::currentLogPath() const {
    return m_log ? m_log->path() : QString();
}

void ServerOutputCapture::beginRun(std::intptr_t output, const QDateTime& started) {
    endRun();
    // The folder is chosen here, so a setHalfLifeFolder call made during a run only affects the
    // next run.
    m_runLogs = m_logs.forHalfLifeFolder(m_halfLifePath);
    m_log = m_runLogs.startRun(started);
    m_lastLogPath = m_log->path();
    emit runStarted(m_log->path(), m_log->problem());
    m_reader = std::make_unique<ServerOutputReader>(output);
    connect(m_reader.get(), &ServerOutputReader::received, this, [this](const QByteArray& bytes) {
        // After the pipe's end the log is already let go, so later bytes are only emitted.
        if (m_log)
            m_log->write(bytes);
        emit received(bytes);
    });
    connect(m_reader.get(), &ServerOutputReader::ended, this, [this] {
        finishRun();
        emit outputEnded();
    });
}

void ServerOutputCapture::endRun() {
    // The reader goes first, so no output can arrive while the log is being finished.
    m_reader.reset();
    finishRun();
}

void ServerOutputCapture::finishRun() {
    if (!m_log)
        return;
    m_runLogs.finishRun(*m_log);
    m_log.reset();
}

} // namespace tw
