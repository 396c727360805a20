// tarnwickd: the launcher without a window. It supervises the server of the launcher folder's
// Half-Life folder with the same core as the window, for systemd or a terminal:
//     tarnwickd [--start] [--folder DIR]
// Each state change is one line on standard output, in the caption's words; SIGTERM or SIGINT stop
// the server as "Stop Server" does and end the program with status 0; SIGHUP reads the settings
// again. Settings that cannot run a server end it at once with one line on standard error and
// status 2; a Half-Life folder that another program supervises, with status 1.
#include "BuildConfig.h"
#include "core/files/LauncherFolder.h"
#include "core/process/ServerOutputCapture.h"
#include "core/service/StopSignals.h"
#include "core/settings/Settings.h"
#include "core/supervision/LaunchValues.h"
#include "core/supervision/SupervisedUpdate.h"
#include "core/supervision/Supervision.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int badSettings = 2;
constexpr int folderTaken = 1;
constexpr int stopPollMs = 100;

// One line, at once: the journal shows each as it happens.
void tell(std::FILE* stream, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString launcherFolderOf(const QCommandLineParser& options) {
    if (options.isSet(QStringLiteral("folder")))
        return QDir(options.value(QStringLiteral("folder"))).absolutePath();
    const tw::LauncherFolderChoice folder =
        tw::chooseLauncherFolder({QDir::currentPath(), QCoreApplication::applicationDirPath()},
                                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                 QString::fromUtf8(tw::build::version));
    if (folder.setUp)
        tell(stderr, QStringLiteral("Cannot prepare %1: %2")
                         .arg(QDir::toNativeSeparators(folder.folder), folder.setUp->description()));
    return folder.folder;
}

// Why the settings cannot run a server, or empty.
// `again`: read anew, and every part that follows the settings hears of what changed.
QString settingsTrouble(tw::Settings& settings, bool again) {
    if (const tw::Outcome failure = again ? settings.reload() : settings.load())
        return failure->context + QStringLiteral(": ") + failure->description();
    return tw::settingsProblem(settings.value());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(tw::build::version));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Supervises the Half-Life dedicated server of a launcher folder, without a window."));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(
        {QStringLiteral("start"), QStringLiteral("Start the server at once, as Start Server does.")});
    options.addOption(
        {QStringLiteral("folder"),
         QStringLiteral("The launcher folder (Mods.txt, hlds.cfg, tarnwick.ini); by default the "
                        "working folder when it holds Mods.txt, else the per-user one."),
         QStringLiteral("DIR")});
    options.process(app);

    tw::Settings settings(launcherFolderOf(options));
    if (const QString trouble = settingsTrouble(settings, false); !trouble.isEmpty()) {
        tell(stderr, trouble);
        return badSettings;
    }

    tw::SupervisionSetup setup;
    setup.programName = QStringLiteral("tarnwickd");
    tw::Supervision supervision(settings, std::move(setup));
    if (!supervision.supervises()) {
        tell(stderr, supervision.holder().isEmpty() ? QStringLiteral("No Half-Life folder is set.")
                                                    : supervision.holder());
        return folderTaken;
    }
    QObject::connect(&supervision, &tw::Supervision::stateTextChanged, &app,
                     [](const QString& text) { tell(stdout, text); });
    QObject::connect(&supervision, &tw::Supervision::note, &app,
                     [](const QString& text) { tell(stdout, text); });
    QObject::connect(&supervision, &tw::Supervision::startFailed, &app,
                     [](const QString& text) { tell(stderr, text); });
    // "tarnwick update" reaches it through the control socket; its outcome is told here too
    tw::SupervisedUpdate update(supervision, settings);
    QObject::connect(&update, &tw::SupervisedUpdate::finished, &app,
                     [](const tw::ServerUpdateResult& result) { tell(stdout, result.message); });
    QObject::connect(&supervision.output(), &tw::ServerOutputCapture::runStarted, &app,
                     [](const QString& log, const QString& problem) {
                         tell(stdout, problem.isEmpty()
                                          ? QStringLiteral("Server output: ") + QDir::toNativeSeparators(log)
                                          : problem);
                     });

    // Asked to end: the server is stopped as Stop Server stops it, then the program ends once it has
    // gone (ended hard after the grace time at the latest).
    tw::StopSignals stopSignals;
    QTimer stopping;
    stopping.setInterval(stopPollMs);
    QObject::connect(&stopping, &QTimer::timeout, &app, [&supervision] {
        supervision.supervisor().refresh();
        if (!supervision.supervisor().serverUp())
            QCoreApplication::exit(0);
    });
    QObject::connect(&stopSignals, &tw::StopSignals::terminateRequested, &app, [&](int signal) {
        if (stopping.isActive())
            return;
        tell(stdout, tw::StopSignals::signalName(signal) + QStringLiteral(": stopping the server"));
        supervision.stop();
        stopping.start();
    });
    QObject::connect(&stopSignals, &tw::StopSignals::reloadRequested, &app, [&settings] {
        if (const QString trouble = settingsTrouble(settings, true); !trouble.isEmpty())
            tell(stderr, QStringLiteral("The settings read again cannot run a server: ") + trouble);
        else
            tell(stdout, QStringLiteral("Settings read again"));
    });

    tell(stdout, supervision.stateText());
    const tw::ServerSettings& value = settings.value();
    if (options.isSet(QStringLiteral("start")) || value.schedule.enabled != Qt::Unchecked) {
        if (const std::optional<tw::StartRefusal> refusal = supervision.start()) {
            tell(stderr, refusal->text);
            return badSettings;
        }
    }
    return QCoreApplication::exec();
}
