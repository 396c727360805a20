/*
 * Turns one command line into one request to the supervisor of a Half-Life folder, and its answer
 * into text or a JSON line plus an exit status. runControlCommand lets runUpdateCommand claim
 * update and install first, then keeps only a first argument that looks like a command, builds a
 * QCoreApplication and parses the arguments into an Invocation. run finds the Half-Life folder
 * through hlds.cfg and sends the request, allowing the longer answer time for commands that reach
 * the game server. It then picks a printer by command, passing every text from the answer through
 * shown() first.
 */
#include "app/ControlCommand.h"

#include "app/CommandLineOutput.h"
#include "app/UpdateCommand.h"
#include "core/control/ControlClient.h"
#include "core/files/LauncherFiles.h"
#include "platform/Console.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <variant>

namespace tw {

namespace {

// Exit codes shared by every command; 2 is absent because usage errors return through usageError.
enum Status { done = 0, failed = 1, notRunning = 3, unknown = 4 };

// parse matches these exactly, so a word such as "statu" passes namesACommand but ends as a usage
// error rather than opening the window.
const QStringList commands = {QStringLiteral("status"),  QStringLiteral("start"), QStringLiteral("stop"),
                              QStringLiteral("restart"), QStringLiteral("rcon"),  QStringLiteral("players"),
                              QStringLiteral("events")};

// A first argument of lower-case letters only is a command (known or not); anything else, such as
// a path handed to the program or an option of Qt's, is left to the window.
bool namesACommand(const char* argument) {
    // An empty first argument goes to the window.
    if (*argument == '\0')
        return false;
    // "status" or "frob" is a command, while "--json", "/srv/hl" or "cs16" is not, since a digit,
    // dash or slash ends the check.
    for (const char* c = argument; *c != '\0'; ++c)
        if (*c < 'a' || *c > 'z')
            return false;
    return true;
}

// What the supervisor says is shown as it is, except control characters, which could steer the
// terminal (a map name comes from the game server's own answer).
QString shown(const QString& text) {
    // Characters of category Cc (ESC, BEL, and also CR and LF) become U+FFFD, so multi-line text
    // must be split before it comes here.
    QString clean = text;
    for (QChar& c : clean)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return clean;
}

// What parse fills in and run reads; `text` is used only for rcon.
struct Invocation {
    QString command;
    QString text; // rcon: the console command
    bool json = false;
    QString folder; // --folder DIR; empty: found as the programs find their files
};

// The parsed arguments, or the reason they are not understood.
std::variant<Invocation, QString> parse(const QStringList& arguments) {
    Invocation invocation;
    // argv[1] is already known to be lower-case letters; an unknown one still reports its name
    // here.
    invocation.command = arguments.value(1);
    if (!commands.contains(invocation.command))
        return QStringLiteral("unknown command \"%1\"").arg(invocation.command);
    // Options may follow the command in any order. A repeated --folder keeps the last one, and a
    // repeated --json changes nothing.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--json")) {
            invocation.json = true;
        } else if (argument == QLatin1String("--folder")) {
            // The next argument is taken as the folder whatever it looks like, so "--folder
            // --json" names a folder called "--json".
            if (++i == arguments.size() || arguments[i].isEmpty())
                return QStringLiteral("--folder needs a folder");
            invocation.folder = arguments[i];
        } else if (argument.startsWith(QLatin1String("--folder="))) {
            // 9 is the length of "--folder=".
            invocation.folder = argument.mid(9);
            if (invocation.folder.isEmpty())
                return QStringLiteral("--folder needs a folder");
        } else if (invocation.command == QLatin1String("rcon") && invocation.text.isEmpty() &&
                   !argument.startsWith(QLatin1String("--"))) {
            // Only the first bare word becomes the rcon text. For `rcon changelevel de_dust`,
            // "de_dust" is an unknown argument, hence the quotes in the usage.
            invocation.text = argument;
        } else {
            return QStringLiteral("unknown argument \"%1\"").arg(argument);
        }
    }
    // A whitespace-only rcon text is refused as well.
    if (invocation.command == QLatin1String("rcon") && invocation.text.trimmed().isEmpty())
        return QStringLiteral("rcon needs the command to send, in quotes");
    return invocation;
}

// The Half-Life folder named in the launcher folder's hlds.cfg, or why there is none.
struct HalfLifeFolder {
    QString path;
    QString problem; // empty when `path` was found
};

// Without --folder, the launcher folder comes from foundLauncherFolder. A folder given on the
// command line must exist before hlds.cfg is looked for in it.
HalfLifeFolder halfLifeFolder(const Invocation& invocation) {
    QString launcherFolder = invocation.folder;
    if (launcherFolder.isEmpty()) {
        launcherFolder = foundLauncherFolder();
    } else if (!QFileInfo(launcherFolder).isDir()) {
        return {{}, QStringLiteral("There is no folder %1.").arg(QDir::toNativeSeparators(launcherFolder))};
    }
    const QString settingsPath = QDir(launcherFolder).filePath(QString::fromLatin1(launcherSettingsFileName));
    // A file with fewer than two fields fails here too, as a read past the end.
    const auto settings = readLauncherSettings(settingsPath);
    if (const Failure* failure = std::get_if<Failure>(&settings))
        return {{},
                QStringLiteral("Cannot read %1: %2")
                    .arg(QDir::toNativeSeparators(settingsPath), failure->description())};
    // Only the first field of hlds.cfg matters here; the server document path is not used.
    const QString folder = std::get<LauncherSettings>(settings).halfLifePath;
    if (folder.isEmpty())
        return {
            {},
            QStringLiteral("No Half-Life folder is set in %1.").arg(QDir::toNativeSeparators(settingsPath))};
    return {folder, {}};
}

// The lines of `tarnwick status`, from the supervisor's status answer.
QStringList statusLines(const QJsonObject& reply) {
    QStringList lines;
    const auto text = [&reply](const char* field) {
        return shown(reply.value(QLatin1String(field)).toString());
    };
    const auto number = [&reply](const char* field) {
        // A field that is missing or not a number gives 0, which hides the pid lines.
        return reply.value(QLatin1String(field)).toVariant().toLongLong();
    };
    if (!text("stateText").isEmpty())
        lines << text("stateText");
    if (number("pid") > 0)
        lines << QStringLiteral("Server pid: %1").arg(number("pid"));
    if (!text("uptime").isEmpty())
        lines << QStringLiteral("Uptime: ") + text("uptime");
    // Restarts is printed even when it is 0, so its presence is tested rather than its value.
    if (reply.contains(QLatin1String("restarts")))
        lines << QStringLiteral("Restarts: %1").arg(number("restarts"));
    if (!text("lastAnswer").isEmpty())
        lines << QStringLiteral("Last answer: ") + text("lastAnswer");
    if (!text("log").isEmpty())
        lines << QStringLiteral("Log: ") + QDir::toNativeSeparators(text("log"));
    if (!text("supervisor").isEmpty())
        lines << QStringLiteral("Supervisor: ") + text("supervisor") +
                     (number("supervisorPid") > 0 ? QStringLiteral(" (pid %1)").arg(number("supervisorPid"))
                                                  : QString());
    return lines;
}

// The lines of `tarnwick events`: one an incident, oldest first, in local time.
QStringList eventLines(const QJsonObject& reply) {
    QStringList lines;
    // A missing "events" field gives an empty array and so the no-incidents line, whose 30 days is
    // fixed text, not taken from the reply.
    for (const QJsonValue& value : reply.value(QLatin1String("events")).toArray()) {
        const QJsonObject event = value.toObject();
        // An unparseable time gives an invalid QDateTime, whose toString is empty, so the line
        // then starts with the two spaces.
        const QDateTime time =
            QDateTime::fromString(event.value(QLatin1String("time")).toString(), Qt::ISODate).toLocalTime();
        QString line = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
                       shown(event.value(QLatin1String("detail")).toString());
        if (const QString log = shown(event.value(QLatin1String("log")).toString()); !log.isEmpty())
            line += QStringLiteral("  (log: %1)").arg(QDir::toNativeSeparators(log));
        lines << line;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("No incidents in the last 30 days.");
    return lines;
}

// The lines of `tarnwick players`: name, score and time connected of each player.
QStringList playerLines(const QJsonObject& reply) {
    const QJsonArray players = reply.value(QLatin1String("players")).toArray();
    QStringList lines;
    // The count line comes first even for 0 players, which reads "0 players".
    lines << (players.size() == 1 ? QStringLiteral("1 player")
                                  : QStringLiteral("%1 players").arg(players.size()));
    for (const QJsonValue& value : players) {
        const QJsonObject player = value.toObject();
        // The seconds are truncated. For 3725 the time is "1:02:05"; hours are not padded or
        // wrapped, so 90000 gives "25:00:00".
        const qint64 seconds = qint64(player.value(QLatin1String("seconds")).toDouble());
        lines << QStringLiteral("%1  %2  %3:%4:%5")
                     .arg(shown(player.value(QLatin1String("name")).toString()))
                     .arg(player.value(QLatin1String("score")).toInt())
                     .arg(seconds / 3600)
                     .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return lines;
}

// A reply of the game server, each line shown as it is, except control characters.
QString replyText(const QString& reply) {
    QStringList lines = reply.split(QLatin1Char('\n'));
    // A final newline leaves one empty last element, which is dropped. For "a\r\nb\n" the split
    // gives ["a\r", "b", ""] and the result is ["a", "b"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        line = shown(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    return lines.join(QLatin1Char('\n'));
}

int run(const Invocation& invocation) {
    const bool status = invocation.command == QLatin1String("status");
    // In JSON mode every failure goes to stdout as one object; plain text goes to stderr, except
    // status with code 3.
    const auto fail = [&](int code, const QString& error) {
        if (invocation.json) {
            QJsonObject object{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
            if (code == notRunning) // only where no supervisor runs is it known that no server does
                object.insert(QStringLiteral("running"), false);
            printLine(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        } else {
            // for status, "not running" is the answer asked for; for the others it is a failure
            printLine(status && code == notRunning ? stdout : stderr, error);
        }
        return code;
    };

    // A missing or unreadable folder setting leaves the server state unknown (4) for status and is
    // a failure (1) for the others.
    const HalfLifeFolder folder = halfLifeFolder(invocation);
    if (!folder.problem.isEmpty())
        return fail(status ? unknown : failed, folder.problem);
    QJsonObject request{{QStringLiteral("command"), invocation.command}};
    // rcon and players wait on the game server's own reply, so they get controlCommandAnswerTime
    // instead of controlAnswerTime.
    const bool asksServer =
        invocation.command == QLatin1String("rcon") || invocation.command == QLatin1String("players");
    if (invocation.command == QLatin1String("rcon"))
        request.insert(QStringLiteral("text"), invocation.text);
    const ControlExchange exchange =
        sendControlRequest(folder.path, request, asksServer ? controlCommandAnswerTime : controlAnswerTime);
    // No supervisor gives 3 for every command, not only for status.
    if (exchange.failure == ControlFailure::NoSupervisor)
        return fail(notRunning, exchange.error);
    if (!exchange.answered())
        return fail(status ? unknown : failed, exchange.error);

    const QJsonObject& reply = exchange.reply;
    const bool ok = reply.value(QLatin1String("ok")).toBool();
    // For status, ok with running false gives 3, ok with running true gives 0, and not ok gives 4.
    // The other commands give 0 or 1.
    const int code = !ok      ? (status ? unknown : failed)
                     : status ? (reply.value(QLatin1String("running")).toBool() ? done : notRunning)
                              : done;
    if (invocation.json) {
        // QJsonDocument escapes control characters inside strings, so the reply is printed without
        // shown().
        printLine(stdout, QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    } else if (!ok) {
        printLine(stderr, shown(reply.value(QLatin1String("error")).toString()));
    } else if (status) {
        printLine(stdout, statusLines(reply).join(QLatin1Char('\n')));
    } else if (invocation.command == QLatin1String("events")) {
        printLine(stdout, eventLines(reply).join(QLatin1Char('\n')));
    } else if (invocation.command == QLatin1String("rcon")) {
        if (const QString text = replyText(reply.value(QLatin1String("reply")).toString()); !text.isEmpty())
            printLine(stdout, text);
    } else if (invocation.command == QLatin1String("players")) {
        printLine(stdout, playerLines(reply).join(QLatin1Char('\n')));
    } else if (const QString message = shown(reply.value(QLatin1String("message")).toString());
               !message.isEmpty()) {
        printLine(stdout, message);
    }
    return code;
}

} // namespace

std::optional<int> runControlCommand(int argc, char** argv) {
    if (const std::optional<int> status = runUpdateCommand(argc, argv))
        return status;
    // std::nullopt tells the caller to open the window instead.
    if (argc < 2 || !namesACommand(argv[1]))
        return std::nullopt;
    platform::useParentConsole();
    // QCoreApplication keeps a reference to its argc, so it gets a local copy that lives in the
    // same scope as the application.
    int count = argc;
    QCoreApplication application(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));

    // The arguments are read back from Qt as QStrings, decoded from argv.
    const QStringList arguments = QCoreApplication::arguments();
    const auto invocation = parse(arguments);
    if (const QString* problem = std::get_if<QString>(&invocation))
        return usageError(
            arguments.value(0), *problem,
            QStringLiteral("%1 status|start|stop|restart|players|events [--json] [--folder DIR]\n"
                           "       %1 rcon \"COMMAND\" [--json] [--folder DIR]"));
    // The exit status comes straight from run; only a usage error takes the other path.
    return run(std::get<Invocation>(invocation));
}

} // namespace tw
