#include "core/process/ServerOutputCapture.h"

#include "core/process/ServerOutputReader.h"

namespace tw {

ServerOutputCapture::ServerOutputCapture(ServerLogFolder logs, QObject* parent)
    : QObject(parent)
    , m_logs(std::move(logs)) {}

ServerOutputCapture::~ServerOutputCapture() = default;

void ServerOutputCapture::beginRun(std::intptr_t output, const QDateTime& started) {
    endRun();
    m_log = m_logs.startRun(started);
    m_lastLogPath = m_log->path();
    emit runStarted(m_log->path(), m_log->problem());
    m_reader = std::make_unique<ServerOutputReader>(output);
    connect(m_reader.get(), &ServerOutputReader::received, this, [this](const QByteArray& bytes) {
        m_log->write(bytes);
        emit received(bytes);
    });
    connect(m_reader.get(), &ServerOutputReader::ended, this, &ServerOutputCapture::outputEnded);
}

void ServerOutputCapture::endRun() {
    m_reader.reset();
    m_log.reset();
}

} // namespace tw
