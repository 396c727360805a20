/*
 * Runs a server update in stages. start refuses when an update is already running, when this
 * program does not hold the folder, or when SteamCMD cannot be found; otherwise it holds
 * supervision and polls every endPollMs until the server is down. waitForServerEnd then starts
 * ServerUpdate with the folder and mod from the settings. ServerUpdate's progress and finished
 * signals come back through tell and finish. finish releases the hold, which may start the server
 * again, and records the final status. The constructor registers answer with supervision, so the
 * control socket reaches the same start, status and cancel paths as the window.
 */
#include "core/supervision/SupervisedUpdate.h"

#include "core/settings/Settings.h"
#include "core/steamcmd/SteamCmdLocation.h"
#include "core/supervision/Supervision.h"

#include <QOperatingSystemVersion>
#include <QPointer>

namespace tw {

namespace {
constexpr int endPollMs = 100;
// The wait is measured from start, so a server still up 20 000 ms after the update began is given
// up on and the update ends without SteamCMD.
constexpr qint64 endWaitMs = 20000; // past the hard end after the stop's grace time

QJsonObject failed(const QString& error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}
} // namespace

SupervisedUpdate::SupervisedUpdate(Supervision& supervision, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_supervision(supervision)
    , m_settings(settings)
    , m_update(new ServerUpdate(this)) {
    m_endPoll.setInterval(endPollMs);
    connect(&m_endPoll, &QTimer::timeout, this, &SupervisedUpdate::waitForServerEnd);
    connect(m_update, &ServerUpdate::progress, this, &SupervisedUpdate::tell);
    connect(m_update, &ServerUpdate::finished, this, &SupervisedUpdate::finish);
    // either may be destroyed first
    m_supervision.addCommands([update = QPointer<SupervisedUpdate>(this)](const QJsonObject& request) {
        // The QPointer becomes null once this object is destroyed. The handler then returns an
        // empty object, which Supervision::answer treats as unhandled and passes on to its
        // "Unknown command" reply.
        return update ? update->answer(request) : QJsonObject();
    });
}

SupervisedUpdate::~SupervisedUpdate() = default;

QString SupervisedUpdate::start(bool validate) {
    if (m_running)
        return QStringLiteral("An update of the server is already running.");
    // When another program holds the folder, its holder text is the reason. An empty holder text
    // means no folder is set at all.
    if (!m_supervision.supervises())
        return m_supervision.holder().isEmpty() ? QStringLiteral("No Half-Life folder is set.")
                                                : m_supervision.holder();
    // a server is not stopped for an update that cannot run
    const QString chosen = m_settings.value().steamCmdPath;
    m_steamCmd = findSteamCmd(steamCmdPlacesHere(chosen));
    // With no path chosen in the settings, the reply tells where to get SteamCMD for this
    // platform. With a path chosen, it says what is wrong with that path.
    if (m_steamCmd.isEmpty())
        return chosen.isEmpty() ? whereToGetSteamCmdText(QOperatingSystemVersion::currentType() ==
                                                         QOperatingSystemVersion::Windows)
                                : steamCmdProblem(chosen);
    m_running = true;
    m_cancelled = false;
    m_validate = validate;
    m_status = {};
    m_supervision.hold();
    // This first progress fills m_status, so "update-status" reports a running update from the
    // moment start returns.
    tell({QStringLiteral("stopping the server"), -1, 0, 5});
    m_endWait.start();
    m_endPoll.start();
    // Checks once at once, so a server that is already down reaches SteamCMD without waiting for
    // the first 100 ms tick.
    waitForServerEnd();
    return {};
}

void SupervisedUpdate::waitForServerEnd() {
    // cancel can call this directly. Once the poll has stopped, because SteamCMD was started or
    // the update finished, a late call does nothing, so neither SteamCMD nor finish runs twice.
    if (!m_endPoll.isActive())
        return;
    m_supervision.supervisor().refresh();
    const bool up = m_supervision.supervisor().serverUp();
    if (up && !m_cancelled && m_endWait.elapsed() < endWaitMs)
        return;
    m_endPoll.stop();
    // A server still up after the wait, or a cancel before SteamCMD started, ends the update here.
    // finish still releases the hold.
    if (up || m_cancelled) {
        ServerUpdateResult result;
        result.cancelled = m_cancelled;
        result.message =
            m_cancelled ? QStringLiteral("The update was cancelled before SteamCMD ran; nothing was changed.")
                        : QStringLiteral("The server did not end; nothing was updated.");
        finish(result);
        return;
    }
    // The folder and mod are read when SteamCMD starts, not when start was called.
    const ServerSettings& settings = m_settings.value();
    ServerUpdateRequest request;
    request.kind = ServerUpdateRequest::Kind::Update;
    request.steamCmd = m_steamCmd;
    request.folder = settings.halfLifePath;
    request.mod = settings.mod;
    request.validate = m_validate;
    m_update->start(request);
}

void SupervisedUpdate::cancel() {
    if (!m_running)
        return;
    m_cancelled = true;
    // While SteamCMD runs, ServerUpdate is cancelled and its finished signal reaches finish.
    // Before that, waitForServerEnd sees m_cancelled and finishes at once.
    if (m_update->running())
        m_update->cancel();
    else
        waitForServerEnd();
}

void SupervisedUpdate::tell(const SteamCmdProgress& progress) {
    m_status = {{QStringLiteral("ok"), true},
                {QStringLiteral("running"), true},
                {QStringLiteral("stage"), progress.stage},
                {QStringLiteral("percent"), progress.percent},
                {QStringLiteral("run"), progress.run},
                {QStringLiteral("maxRuns"), progress.maxRuns}};
    emit this->progress(progress);
}

void SupervisedUpdate::finish(const ServerUpdateResult& result) {
    m_running = false;
    ServerUpdateResult told = result;
    // release gives a refusal only when the server should be started again but cannot be. Its text
    // is added to the message that finished and the status carry.
    if (const std::optional<StartRefusal> refusal = m_supervision.release())
        told.message += QStringLiteral(" The server was not started again: ") + refusal->text;
    m_status = {{QStringLiteral("ok"), true},
                {QStringLiteral("running"), false},
                {QStringLiteral("done"), true},
                {QStringLiteral("updated"), told.ok},
                {QStringLiteral("cancelled"), told.cancelled},
                {QStringLiteral("message"), told.message}};
    // an update the operator cancelled is no incident
    if (!told.cancelled)
        m_supervision.incidents().report(Alert{told.ok ? AlertKind::UpdateFinished : AlertKind::UpdateFailed,
                                               told.ok ? QStringLiteral("update finished")
                                                       : QStringLiteral("update failed: ") + told.message,
                                               {},
                                               {}});
    emit finished(told);
}

QJsonObject SupervisedUpdate::answer(const QJsonObject& request) {
    const QString command = request.value(QStringLiteral("command")).toString();
    if (command == u"update") {
        if (const QString why = start(request.value(QStringLiteral("validate")).toBool()); !why.isEmpty())
            return failed(why);
        return status();
    }
    if (command == u"update-status")
        return m_status.isEmpty() ? failed(QStringLiteral("No update has run.")) : m_status;
    if (command == u"update-cancel") {
        if (!m_running)
            return failed(QStringLiteral("No update is running."));
        cancel();
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("message"), QStringLiteral("Cancelling the update.")}};
    }
    // An empty object tells Supervision that this request is not an update command.
    return {};
}

} // namespace tw
