/*
 * Runs SteamCMD up to maxRuns times until the server folder is complete, reporting progress and
 * output lines as it goes. Each run's merged output goes to a fresh file in a temporary folder,
 * and a 100 ms timer reads that file. readOutput splits the text into lines, and takeLine turns
 * the few that matter into progress or an error state. runEnded chooses between success, another
 * run and failure, and finish closes everything and emits finished. m_finished is checked on each
 * path, so an end after finish or endNow is not reported again.
 */
#include "core/steamcmd/SteamCmdRunner.h"

#include "core/steamcmd/InstallState.h"
#include "core/steamcmd/SteamCmdGroup.h"
#include "core/steamcmd/SteamCmdLine.h"

#include <QDir>
#include <QMetaMethod>

namespace tw {

namespace {
// endNow blocks this long for the process to go after it is killed.
constexpr int endWaitMs = 5000;
constexpr int outputPollMs = 100;
} // namespace

SteamCmdRunner::SteamCmdRunner(QObject* parent)
    : QObject(parent) {
    // With standard input on the null device, SteamCMD reads end of file at once instead of
    // waiting for input.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Set once here; the group setup applies to every run started from this QProcess.
    startInOwnGroup(m_process);
    m_outputPoll.setInterval(outputPollMs);
    connect(&m_outputPoll, &QTimer::timeout, this, &SteamCmdRunner::readOutput);
    connect(&m_process, &QProcess::finished, this, &SteamCmdRunner::runEnded);
    connect(&m_process, &QProcess::errorOccurred, this, &SteamCmdRunner::startFailed);
}

SteamCmdRunner::~SteamCmdRunner() {
    endNow();
}

void SteamCmdRunner::endNow() {
    m_finished = true; // nobody hears of this end
    endOwnGroup(m_process);
    // runEnded may still fire after this, but it returns at once because m_finished is set.
    m_process.waitForFinished(endWaitMs);
}

QStringList SteamCmdRunner::argumentsFor(const SteamCmdRequest& request) {
    // Example: folder /srv/hl without validate gives "+force_install_dir /srv/hl +login anonymous
    // +app_update 90 +quit"; "validate" goes right after "90".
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
    // Progress restarts at run 0; startRun raises it to 1 for the first run.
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
    // The old file is closed and removed before the new one is made, so a runner keeps only one
    // output file at a time.
    m_output.close();
    if (!m_output.fileName().isEmpty())
        QFile::remove(m_output.fileName()); // the last run's output, read to its end
    const QString outputPath =
        m_outputFolder.filePath(QStringLiteral("steamcmd-run-%1.txt").arg(m_progress.run));
    QFile made(outputPath);
    // The empty file is made first, so m_output can be opened for reading before the process
    // appends to it.
    if (!m_outputFolder.isValid() || !made.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(false, QStringLiteral("SteamCMD was not started: no temporary folder for its output (%1).")
                          .arg(m_outputFolder.errorString()));
        return;
    }
    made.close();
    m_output.setFileName(outputPath);
    m_output.open(QIODevice::ReadOnly);
    // The process appends to the file while m_output reads from its own position, so each read
    // picks up only new text.
    m_process.setStandardOutputFile(outputPath, QIODevice::Append);
    m_outputPoll.start();
    m_process.start(m_request.program, argumentsFor(m_request));
}

void SteamCmdRunner::cancel() {
    if (m_finished)
        return;
    m_cancelled = true;
    // Only the processes are ended here; runEnded then reports the end as cancelled.
    endOwnGroup(m_process);
}

// Lines read together are told together: the progress of the last progress line of what a read
// brought (SteamCMD can print thousands of them in a second), so only that one is read in full.
void SteamCmdRunner::readOutput() {
    m_pending += m_output.readAll();
    const char* const bytes = m_pending.constData();
    const qsizetype size = m_pending.size();
    // Checked once per read, so no QString is built for each line when nothing listens.
    const bool linesWanted = isSignalConnected(QMetaMethod::fromSignal(&SteamCmdRunner::outputLine));
    QByteArrayView lastProgress;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // A line ended by CR alone is split too, and CRLF gives no extra line, since empty spans
        // are skipped.
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        if (i > begin) {
            const QByteArrayView line(bytes + begin, i - begin);
            if (linesWanted)
                emit outputLine(QString::fromUtf8(line));
            // Progress lines are only remembered, and the last one is decoded after the loop, so a
            // read holding 1000 of them parses one.
            if (line.trimmed().startsWith("Update state ("))
                lastProgress = line;
            else
                takeLine(line);
        }
        begin = i + 1;
    }
    if (!lastProgress.isEmpty() && takeLine(lastProgress))
        emit progress(m_progress);
    // Whatever follows the last line end stays in m_pending for the next read.
    m_pending.remove(0, begin);
}

bool SteamCmdRunner::takeLine(QByteArrayView bytes) {
    // only the lines that can matter are decoded
    const QByteArrayView text = bytes.trimmed();
    // The byte prefixes are checked before any UTF-8 decoding.
    if (!text.startsWith("Update state (") && !text.startsWith("Success! App '") &&
        !text.startsWith("Error! App '"))
        return false;
    const SteamCmdLine read = readSteamCmdLine(QString::fromUtf8(text));
    switch (read.kind) {
    case SteamCmdLine::Kind::Progress:
        m_progress.stage = read.stage;
        m_progress.percent = read.percent;
        // Only a progress line returns true, which tells the caller to emit progress.
        return true;
    case SteamCmdLine::Kind::Error:
        // The latest error wins. An Error line with no readable state still counts, as "an error",
        // and blocks success in runEnded.
        m_lastError = read.state.isEmpty() ? QStringLiteral("an error") : read.state;
        break;
    case SteamCmdLine::Kind::Success:
    case SteamCmdLine::Kind::Other:
        break;
    }
    return false;
}

void SteamCmdRunner::startFailed(QProcess::ProcessError error) {
    // Other errors, such as a crash after a kill, reach runEnded through QProcess::finished
    // instead.
    if (error != QProcess::FailedToStart || m_finished)
        return;
    finish(false, QStringLiteral("SteamCMD could not be started (%1): %2")
                      .arg(QDir::toNativeSeparators(m_request.program), m_process.errorString()));
}

void SteamCmdRunner::runEnded(int, QProcess::ExitStatus status) {
    if (m_finished)
        return;
    m_outputPoll.stop();
    // Read once more after the timer stops, so output written just before the exit is not lost.
    readOutput();
    if (!m_pending.isEmpty()) { // a last line with no line end
        if (isSignalConnected(QMetaMethod::fromSignal(&SteamCmdRunner::outputLine)))
            emit outputLine(QString::fromUtf8(m_pending));
        if (takeLine(m_pending))
            emit progress(m_progress);
    }
    m_pending.clear();
    const QString folder = QDir::toNativeSeparators(m_request.folder);
    // Cancel is checked before the exit status, since a killed process ends as a crash.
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
    // Success needs both the files in place and no Error line in this run; m_lastError is cleared
    // at each run's start.
    if (missing.isEmpty() && m_lastError.isEmpty()) {
        finish(true, QStringLiteral("The server in %1 is complete after %2 SteamCMD run(s).")
                         .arg(folder)
                         .arg(m_progress.run));
        return;
    }
    // Example: with maxRuns 5, runs 1 to 4 that end incomplete each start another, and the fifth
    // gives the failure below.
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
    // Also reached from startRun and startFailed, so the timer and file are closed here rather
    // than in runEnded.
    m_outputPoll.stop();
    m_output.close();
    m_finished = true;
    emit finished(complete, message, m_cancelled);
}

} // namespace tw
