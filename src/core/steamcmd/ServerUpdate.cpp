/*
 * Runs an install or an update of the server as one job. start checks the request, copies the
 * mod's files aside for an update, then hands the run to a SteamCmdRunner. The runner's finished
 * signal reaches steamCmdFinished, which records the new files after an install and puts the
 * protected files back after an update. Both paths end in finish, which clears m_running and emits
 * finished. m_protection lives only from a successful copyAside until the files are put back, and
 * m_last keeps the runner's latest progress.
 */
#include "core/steamcmd/ServerUpdate.h"

#include "core/steamcmd/InstallState.h"
#include "core/steamcmd/SteamCmdLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QTemporaryFile>

namespace tw {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A mod is one folder name inside the Half-Life folder, never a path that leads elsewhere.
bool isFolderName(const QString& mod) {
    // Separators of both systems and the drive colon are refused, so "../x" or "C:x" cannot point
    // the copies and record outside the Half-Life folder.
    return !mod.isEmpty() && mod != u"." && mod != u".." && !mod.contains(u'/') && !mod.contains(u'\\') &&
           !mod.contains(u':');
}

// SteamCMD reads its arguments as "+command argument ..." text: a folder is handed to it only as an
// absolute path (never one that reads as a command) with no quote and no control character.
bool isPlainFolder(const QString& folder) {
    // Spaces pass; only a quote or a control character, such as a newline in the name, is refused.
    for (const QChar c : folder)
        if (c == u'"' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool canWriteIn(const QString& folder) {
    // The probe file is made in the folder itself and removed when probe goes out of scope; a
    // failed open means no file can be made there.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tarnwick-write-check-XXXXXX")));
    return probe.open();
}

} // namespace

ServerUpdate::ServerUpdate(QObject* parent)
    : QObject(parent)
    , m_runner(new SteamCmdRunner(this)) {
    // m_last is set before forwarding, so the put-back step can repeat the current run number.
    connect(m_runner, &SteamCmdRunner::progress, this, [this](const SteamCmdProgress& progress) {
        m_last = progress;
        emit this->progress(progress);
    });
    connect(m_runner, &SteamCmdRunner::outputLine, this, &ServerUpdate::outputLine);
    connect(m_runner, &SteamCmdRunner::finished, this, &ServerUpdate::steamCmdFinished);
}

// Ended while it runs (the program closes): SteamCMD is ended and the operator's files put back.
ServerUpdate::~ServerUpdate() {
    // With no job running, there is nothing to end or restore.
    if (!m_running)
        return;
    // endNow marks the runner finished, so its end never reaches steamCmdFinished during
    // destruction; the files are put back here directly instead.
    m_runner->endNow();
    if (m_protection)
        m_protection->putBack();
}

QString ServerUpdate::refusal() const {
    // Checks go from SteamCMD to the folder, so the message names the first thing to fix. For an
    // install, the folder is made before the write probe, since canWriteIn needs it to exist.
    const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    if (m_request.steamCmd.isEmpty())
        return whereToGetSteamCmdText(windows);
    if (const QString problem = steamCmdProblem(m_request.steamCmd); !problem.isEmpty())
        return problem;
    const QString folder = shown(m_request.folder);
    if (m_request.folder.isEmpty())
        return QStringLiteral("No Half-Life folder is chosen.");
    if (!isPlainFolder(m_request.folder))
        return QStringLiteral(
                   "The folder %1 holds a quote or a control character; SteamCMD cannot be given it.")
            .arg(folder);
    if (m_request.kind == ServerUpdateRequest::Kind::Install) {
        if (!isEmptyFolder(m_request.folder))
            return QStringLiteral("%1 is not empty; choose an empty folder to install the server into.")
                .arg(folder);
        if (!QDir().mkpath(m_request.folder))
            return QStringLiteral("The folder %1 cannot be made.").arg(folder);
    } else {
        if (!QFileInfo(m_request.folder).isDir())
            return QStringLiteral("The Half-Life folder %1 does not exist.").arg(folder);
        if (!isFolderName(m_request.mod))
            return QStringLiteral("\"%1\" is not a mod folder's name.").arg(m_request.mod);
    }
    if (!canWriteIn(m_request.folder))
        return QStringLiteral("The folder %1 cannot be written; nothing was changed.").arg(folder);
    return {};
}

void ServerUpdate::start(const ServerUpdateRequest& request) {
    if (m_running)
        return;
    m_request = request;
    // Made absolute once, so the same path reaches the checks, SteamCMD's +force_install_dir and
    // ConfigProtection.
    if (!m_request.folder.isEmpty())
        m_request.folder = QDir(m_request.folder).absolutePath();
    // Set before the checks, so a refusal still goes through finish and emits finished with
    // running back to false.
    m_running = true;
    m_last = {};
    if (const QString why = refusal(); !why.isEmpty()) {
        finish({false, false, why, {}, {}});
        return;
    }
    SteamCmdRequest run{m_request.steamCmd, m_request.folder, m_request.validate, m_request.maxRuns};
    if (m_request.kind == ServerUpdateRequest::Kind::Install) {
        run.validate = true;
    } else {
        m_protection = std::make_unique<ConfigProtection>(m_request.folder, m_request.mod);
        // A percent of -1 marks a step with no measurable progress, as the runner also uses while
        // starting SteamCMD.
        emit progress({QStringLiteral("copying your files aside"), -1, 0, m_request.maxRuns});
        if (const QString why = m_protection->copyAside(); !why.isEmpty()) {
            // copyAside left nothing to restore, so the protection is dropped before finish.
            m_protection.reset();
            finish({false, false, why, {}, {}});
            return;
        }
    }
    m_runner->start(run);
}

void ServerUpdate::cancel() {
    if (m_running)
        m_runner->cancel();
}

void ServerUpdate::steamCmdFinished(bool complete, const QString& message, bool cancelled) {
    // The fields in order are ok, cancelled, message, restored and updateFiles.
    ServerUpdateResult result{complete, cancelled, message, {}, {}};
    if (m_request.kind == ServerUpdateRequest::Kind::Install) {
        if (complete) {
            // A fresh ConfigProtection only writes the record, so the first update can tell the
            // installed files from the operator's later edits.
            ConfigProtection record(m_request.folder, m_request.mod);
            if (const QString problem = record.recordCurrent(); !problem.isEmpty())
                result.message += u' ' + problem;
        }
        finish(result);
        return;
    }
    emit progress({QStringLiteral("putting your files back"), -1, m_last.run, m_request.maxRuns});
    // Files are put back after complete, failed and cancelled runs alike, since a run may have
    // changed files however it ended.
    const ConfigProtection::PutBack putBack = m_protection->putBack();
    result.restored = putBack.restored;
    result.updateFiles = putBack.updateFiles;
    // A failed put-back makes the whole result fail, but a good one never turns a failed run into
    // success.
    if (!putBack.ok)
        result.ok = false;
    // Example message: the runner's sentence, then "Put back your server.cfg; the update's
    // versions are kept as server.cfg.update.", then any note from putBack.
    QStringList words{message};
    if (!putBack.restored.isEmpty())
        words << QStringLiteral("Put back your %1; the update's versions are kept as %2.")
                     .arg(putBack.restored.join(QStringLiteral(", ")),
                          putBack.updateFiles.join(QStringLiteral(", ")));
    if (!putBack.message.isEmpty())
        words << putBack.message;
    result.message = words.join(u' ');
    m_protection.reset();
    finish(result);
}

void ServerUpdate::finish(ServerUpdateResult result) {
    // m_running is cleared before the signal, so a slot may call start again at once.
    m_running = false;
    emit finished(result);
}

} // namespace tw
