/*
 * Runs `update` and `install` from the command line and answers with an exit status of 0 or 1, or
 * a usage error. Both first load the launcher Settings of the chosen folder. install runs a
 * ServerUpdate into a new folder and, on success, saves that folder as the Half-Life path. update
 * either follows the update of the folder's running supervisor through RemoteUpdate, or runs a
 * SupervisedUpdate here while holding the folder. followUpdate and install both print progress
 * lines and wait in the event loop until finished exits it. A stop signal cancels the update in
 * both.
 */
#include "app/UpdateCommand.h"

#include "app/CommandLineOutput.h"
#include "core/control/ControlClient.h"
#include "core/service/StopSignals.h"
#include "core/settings/Settings.h"
#include "core/steamcmd/ServerUpdate.h"
#include "core/steamcmd/SteamCmdLocation.h"
#include "core/supervision/RemoteUpdate.h"
#include "core/supervision/SupervisedUpdate.h"
#include "core/supervision/Supervision.h"
#include "platform/Console.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <functional>

namespace tw {

namespace {

// Only success and failure are needed; usage errors return through usageError.
enum Status { done = 0, failed = 1 };

struct Invocation {
    bool install = false;
    bool validate = false;
    QString serverFolder; // install: where
    QString launcherFolder;
};

std::optional<Invocation> parse(const QStringList& arguments, QString& problem) {
    Invocation invocation;
    // runUpdateCommand lets only "update" and "install" through, so anything other than "install"
    // means update.
    invocation.install = arguments.value(1) == u"install";
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // With install, "--validate" starts with '-' and so falls through to unknown argument.
        if (argument == u"--validate" && !invocation.install) {
            invocation.validate = true;
        } else if (argument == u"--folder") {
            if (++i == arguments.size() || arguments[i].isEmpty()) {
                problem = QStringLiteral("--folder needs a folder");
                return std::nullopt;
            }
            invocation.launcherFolder = arguments[i];
        } else if (invocation.install && invocation.serverFolder.isEmpty() && !argument.startsWith(u'-')) {
            invocation.serverFolder = argument;
        } else {
            problem = QStringLiteral("unknown argument \"%1\"").arg(argument);
            return std::nullopt;
        }
    }
    if (invocation.install && invocation.serverFolder.isEmpty()) {
        problem = QStringLiteral("install needs the folder to install the server into");
        return std::nullopt;
    }
    return invocation;
}

// A relative --folder is made absolute against the working folder; unlike the control commands,
// its existence is not checked here.
QString launcherFolderOf(const Invocation& invocation) {
    if (!invocation.launcherFolder.isEmpty())
        return QDir(invocation.launcherFolder).absolutePath();
    return foundLauncherFolder();
}

// Progress lines, one each time the stage, the run or the whole percentage changes.
class ProgressLines {
public:
    void show(const QString& stage, double percent, int run, int maxRuns) {
        // -1 stands for no percentage, and m_whole starts at -2, so the first call always prints.
        // 12.34 then 12.87 share whole 12 and print once; 13.01 prints "13.01%".
        const int whole = percent < 0 ? -1 : int(std::floor(percent));
        if (stage == m_stage && whole == m_whole && run == m_run)
            return;
        m_stage = stage;
        m_whole = whole;
        m_run = run;
        // A run number of 0 or less means no run is under way, so there is no prefix.
        QString line = run > 0 ? QStringLiteral("run %1 of at most %2: ").arg(run).arg(maxRuns) : QString();
        line += stage;
        if (percent >= 0)
            line += QStringLiteral(" %1%").arg(percent, 0, 'f', 2);
        printLine(stdout, line);
    }
    void show(const SteamCmdProgress& progress) {
        show(progress.stage, progress.percent, progress.run, progress.maxRuns);
    }

private:
    QString m_stage;
    int m_whole = -2;
    // Starting at -1 makes a first report with run 0 differ from the stored state.
    int m_run = -1;
};

// Begins the update (SupervisedUpdate or RemoteUpdate) with `begin`, which says why not when it
// cannot begin, and prints its progress until it has ended; Ctrl+C cancels it. Its exit status.
template <class Update> int followUpdate(Update& update, const std::function<QString()>& begin) {
    ProgressLines lines;
    // Stays failed unless a finished signal reports success.
    int status = failed;
    QObject::connect(&update, &Update::progress, [&lines](const SteamCmdProgress& p) { lines.show(p); });
    QObject::connect(&update, &Update::finished, [&status](const ServerUpdateResult& result) {
        printLine(result.ok ? stdout : stderr, result.message);
        status = result.ok ? done : failed;
        // Ends the exec below. An exit() made before any event loop runs has no effect, which is
        // why exec waits on running().
        QCoreApplication::exit();
    });
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::terminateRequested, &update, &Update::cancel);
    // begin runs only after both connections and the stop handler exist, so nothing it emits is
    // missed. A non-empty reason means nothing started and no event loop is entered.
    if (const QString why = begin(); !why.isEmpty()) {
        printLine(stderr, why);
        return failed;
    }
    if (update.running()) // an update refused at once has told why already
        QCoreApplication::exec();
    return status;
}

// The update done by the folder's running supervisor, followed through its control socket.
int updateThroughSupervisor(const QString& halfLifeFolder, bool validate) {
    RemoteUpdate update(halfLifeFolder);
    return followUpdate(update, [&] {
        // A non-empty reason from start means the supervisor did not take the update.
        const QString why = update.start(validate);
        if (why.isEmpty())
            printLine(stdout, QStringLiteral("The supervisor of %1 updates the server.")
                                  .arg(QDir::toNativeSeparators(halfLifeFolder)));
        return why;
    });
}

// The update done here, holding the folder as its supervisor meanwhile.
int updateHere(Settings& settings, bool validate) {
    SupervisionSetup setup;
    setup.programName = QStringLiteral("tarnwick update");
    // The Supervision is built before the SupervisedUpdate that takes it, and outlives it because
    // locals are destroyed in reverse order.
    Supervision supervision(settings, std::move(setup));
    SupervisedUpdate update(supervision, settings);
    return followUpdate(update, [&] { return update.start(validate); });
}

int install(Settings& settings, const QString& folder) {
    ServerUpdateRequest request;
    request.kind = ServerUpdateRequest::Kind::Install;
    // The Steam command found among the places given by the saved setting wins; otherwise the
    // saved path itself is tried.
    request.steamCmd = findSteamCmd(steamCmdPlacesHere(settings.value().steamCmdPath));
    if (request.steamCmd.isEmpty())
        request.steamCmd = settings.value().steamCmdPath; // the install tells why it cannot run
    // Made absolute so the Half-Life path saved afterwards does not depend on the working folder.
    request.folder = QDir(folder).absolutePath();
    ServerUpdate update;
    ProgressLines lines;
    int status = failed;
    QObject::connect(&update, &ServerUpdate::progress,
                     [&lines](const SteamCmdProgress& p) { lines.show(p); });
    QObject::connect(&update, &ServerUpdate::finished, [&](const ServerUpdateResult& result) {
        printLine(result.ok ? stdout : stderr, result.message);
        if (result.ok) {
            // Only the Half-Life path changes; the server document path is saved again as it was.
            // The command succeeds only when this save works.
            if (const Outcome failure =
                    settings.saveFolders(request.folder, settings.value().serverDocPath)) {
                printLine(stderr, failure->context + QStringLiteral(": ") + failure->description());
            } else {
                printLine(stdout, QStringLiteral("Half Life Path is now %1.")
                                      .arg(QDir::toNativeSeparators(request.folder)));
                status = done;
            }
        }
        QCoreApplication::exit();
    });
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::terminateRequested, &update, &ServerUpdate::cancel);
    // exec follows only when start left the install running, as in followUpdate.
    update.start(request);
    if (update.running())
        QCoreApplication::exec();
    return status;
}

} // namespace

std::optional<int> runUpdateCommand(int argc, char** argv) {
    // The first argument must be exactly "update" or "install"; anything else goes on to the
    // control commands.
    if (argc < 2 || (qstrcmp(argv[1], "update") != 0 && qstrcmp(argv[1], "install") != 0))
        return std::nullopt;
    platform::useParentConsole();
    // A local copy of argc, since QCoreApplication keeps a reference to it.
    int count = argc;
    QCoreApplication application(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));

    const QStringList arguments = QCoreApplication::arguments();
    QString problem;
    const std::optional<Invocation> invocation = parse(arguments, problem);
    if (!invocation)
        return usageError(arguments.value(0), problem,
                          QStringLiteral("%1 update [--validate] [--folder DIR]\n"
                                         "       %1 install SERVERDIR [--folder DIR]"));
    Settings settings(launcherFolderOf(*invocation));
    // A load failure is not fatal; it is kept only to explain a missing Half-Life folder. install
    // goes ahead regardless.
    const Outcome unread = settings.load();
    if (invocation->install)
        return install(settings, invocation->serverFolder);
    const QString halfLifeFolder = settings.value().halfLifePath;
    if (halfLifeFolder.isEmpty()) {
        printLine(stderr, unread ? unread->context + QStringLiteral(": ") + unread->description()
                                 : QStringLiteral("No Half-Life folder is set."));
        return failed;
    }
    // A running supervisor is asked to update; otherwise this process does it.
    if (supervisorRuns(halfLifeFolder))
        return updateThroughSupervisor(halfLifeFolder, invocation->validate);
    return updateHere(settings, invocation->validate);
}

} // namespace tw
