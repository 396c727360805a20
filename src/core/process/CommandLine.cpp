#include "core/process/CommandLine.h"

#include <QDir>

namespace tw {

namespace {

const QString gameFolder = QStringLiteral("cstrike");

// The program's path in `folder`; only its bare name while no folder is chosen.
QString programIn(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

// A keyword followed by the field's text; an empty field leaves the keyword alone, as the joined
// command line "-port  +maxplayers" would.
void addOption(QStringList& arguments, const QString& keyword, const QString& field) {
    arguments << keyword;
    if (!field.isEmpty())
        arguments << field;
}

void addGameOptions(QStringList& arguments, const ServerLaunchValues& values) {
    arguments << QStringLiteral("-game") << gameFolder;
    addOption(arguments, QStringLiteral("-port"), values.port);
    addOption(arguments, QStringLiteral("+maxplayers"), values.players);
    addOption(arguments, QStringLiteral("+map"), values.map);
}

const QStringList lanSwitch{QStringLiteral("+sv_lan"), QStringLiteral("1")};

} // namespace

ProgramCall directServerCall(const ServerLaunchValues& values) {
    ProgramCall call;
    call.program = programIn(values.halfLifePath, QStringLiteral("hlds.exe"));
    call.workingDir = values.halfLifePath;
    addGameOptions(call.arguments, values);
    if (values.lan == Qt::Checked)
        call.arguments << lanSwitch;
    if (!values.heapSize.isEmpty())
        call.arguments << QStringLiteral("-heapsize") << values.heapSize;
    return call;
}

ProgramCall serverDocCall(const ServerLaunchValues& values) {
    ProgramCall call;
    call.program = programIn(values.serverDocFolder, QStringLiteral("serverdoc.exe"));
    call.arguments << programIn(values.halfLifePath, QStringLiteral("hlds.exe"));
    if (values.lan != Qt::Unchecked)
        call.arguments << lanSwitch;
    addGameOptions(call.arguments, values);
    return call;
}

} // namespace tw
