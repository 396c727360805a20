#include "core/steamcmd/SteamCmdRunner.h"

#include "core/steamcmd/InstallState.h"
#include "core/steamcmd/SteamCmdGroup.h"
#include "core/steamcmd/SteamCmdLine.h"

#include <QDir>

namespace tw {

namespace {
constexpr int endWaitMs = 5000;
}

SteamCmdRunner::SteamCmdRunner(QObject* parent)
    : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    startInOwnGroup(m_process);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SteamCmdRunner::readOutput);
    connect(&m_process, &QProcess::finished, this, &SteamCmdRunner::runEnded);
    connect(&m_process, &QProcess::errorOccurred, this, &SteamCmdRunner::startFailed);
}

SteamCmdRunner::~SteamCmdRunner() {
    endNow();
}

void SteamCmdRunner::endNow() {
    m_finished = true; // nobody hears of this end
    endOwnGroup(m_process);
    m_process.waitForFinished(endWaitMs);
}

QStringList SteamCmdRunner::argumentsFor(const SteamCmdRequest& request) {
    QStringList arguments = {QStringLiteral("+force_install_dir"),
                             QDir::toNativeSeparators(request.folder),
                             QStringLiteral("+login"),
                             QStringLiteral("anonymous"),
                             QStringLiteral("+app_update"),
                             QStringLiteral("90")};
    if (request.validate)
        arguments << QStringLiteral("validate");
    arguments << QStringLiteral("+quit");
    return arguments;
}

void SteamCmdRunner::start(const SteamCmdRequest& request) {
    if (running())
        return;
    m_request = request;
    m_progress = {};
    m_progress.maxRuns = request.maxRuns;
    m_cancelled = false;
    m_finished = false;
    startRun();
}

void SteamCmdRunner::startRun() {
    ++m_progress.run;
    m_progress.stage = QStringLiteral("starting SteamCMD");
    m_progress.percent = -1;
    m_lastError.clear();
    m_pending.clear();
    emit progress(m_progress);
    m_process.start(m_request.program, argumentsFor(m_request));
}

void SteamCmdRunner::cancel() {
    if (m_finished)
        return;
    m_cancelled = true;
    endOwnGroup(m_process);
}

void SteamCmdRunner::readOutput() {
    m_pending += m_process.readAllStandardOutput();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending[i];
        if (c != '\n' && c != '\r')
            continue;
        if (i > begin)
            takeLine(m_pending.sliced(begin, i - begin));
        begin = i + 1;
    }
    m_pending.remove(0, begin);
}

void SteamCmdRunner::takeLine(const QByteArray& bytes) {
    const QString line = QString::fromUtf8(bytes);
    emit outputLine(line);
    const SteamCmdLine read = readSteamCmdLine(line);
    switch (read.kind) {
    case SteamCmdLine::Kind::Progress:
        m_progress.stage = read.stage;
        m_progress.percent = read.percent;
        emit progress(m_progress);
        break;
    case SteamCmdLine::Kind::Error:
        m_lastError = read.state.isEmpty() ? QStringLiteral("an error") : read.state;
        break;
    case SteamCmdLine::Kind::Success:
    case SteamCmdLine::Kind::Other:
        break;
    }
}

void SteamCmdRunner::startFailed(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || m_finished)
        return;
    finish(false, QStringLiteral("SteamCMD could not be started (%1): %2")
                      .arg(QDir::toNativeSeparators(m_request.program), m_process.errorString()));
}

void SteamCmdRunner::runEnded(int, QProcess::ExitStatus status) {
    if (m_finished)
        return;
    if (!m_pending.isEmpty())
        takeLine(m_pending);
    m_pending.clear();
    const QString folder = QDir::toNativeSeparators(m_request.folder);
    if (m_cancelled) {
        finish(false, QStringLiteral("SteamCMD was ended during run %1.").arg(m_progress.run));
        return;
    }
    if (status == QProcess::CrashExit) {
        finish(false, QStringLiteral("SteamCMD was killed during run %1; the server in %2 may be incomplete.")
                          .arg(m_progress.run)
                          .arg(folder));
        return;
    }
    const QStringList missing = missingServerFiles(m_request.folder);
    if (missing.isEmpty() && m_lastError.isEmpty()) {
        finish(true, QStringLiteral("The server in %1 is complete after %2 SteamCMD run(s).")
                         .arg(folder)
                         .arg(m_progress.run));
        return;
    }
    if (m_progress.run < m_request.maxRuns) {
        startRun();
        return;
    }
    QStringList why;
    if (!m_lastError.isEmpty())
        why << QStringLiteral("SteamCMD said state %1").arg(m_lastError);
    if (!missing.isEmpty())
        why << QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
    finish(false, QStringLiteral("SteamCMD ran %1 times and the server in %2 is still incomplete (%3).")
                      .arg(m_progress.run)
                      .arg(folder, why.join(QStringLiteral("; "))));
}

void SteamCmdRunner::finish(bool complete, const QString& message) {
    m_finished = true;
    emit finished(complete, message, m_cancelled);
}

} // namespace tw
