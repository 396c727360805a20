/*
 * Checks a program call before it is started and, off Windows, sends Windows programs through
 * Wine. currentStartHost describes this machine. prepareStart checks the call against it and gives
 * either the call to run or a StartProblem, which startProblemText turns into the operator's
 * message.
 */
#include "core/process/ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

namespace tw {

namespace {

bool isWindowsImage(const QString& path) {
    QFile file(path);
    // A file that cannot be opened or is shorter than two bytes counts as not a Windows program
    // and is started as it is.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

} // namespace

StartHost currentStartHost() {
    StartHost host;
    host.runsWindowsPrograms = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    if (!host.runsWindowsPrograms)
        host.wineProgram = QStandardPaths::findExecutable(QStringLiteral("wine"));
    return host;
}

std::variant<ProgramCall, StartProblem> prepareStart(const ProgramCall& call, const StartHost& host) {
    using Kind = StartProblem::Kind;
    const QFileInfo program(call.program);
    // A bare name such as "hlds.exe" has no folder part, so its file name is the whole path.
    if (program.fileName() == call.program)
        return StartProblem{Kind::NoFolderChosen, call.program};
    // Without a working folder, the program's own folder must exist.
    const QString folder = call.workingDir.isEmpty() ? program.path() : call.workingDir;
    if (!QFileInfo(folder).isDir())
        return StartProblem{Kind::FolderMissing, QDir::toNativeSeparators(folder)};
    if (!program.isFile())
        return StartProblem{Kind::ProgramMissing, QDir::toNativeSeparators(call.program)};
    // On Windows every program starts as it is.
    if (host.runsWindowsPrograms || !isWindowsImage(call.program))
        return call;
    if (host.wineProgram.isEmpty())
        return StartProblem{Kind::WineNeeded, QDir::toNativeSeparators(call.program)};
    // E.g. "/hl/hlds.exe" with arguments "-game cstrike" becomes the Wine program with arguments
    // "/hl/hlds.exe -game cstrike".
    ProgramCall throughWine = call;
    throughWine.program = host.wineProgram;
    throughWine.arguments.prepend(call.program);
    return throughWine;
}

QString startProblemText(const StartProblem& problem) {
    switch (problem.kind) {
    case StartProblem::Kind::NoFolderChosen:
        return QStringLiteral("No folder is chosen for %1. Choose its folder first.").arg(problem.path);
    case StartProblem::Kind::FolderMissing:
        return QStringLiteral("The folder %1 does not exist.").arg(problem.path);
    case StartProblem::Kind::ProgramMissing:
        return QStringLiteral("The program %1 was not found.").arg(problem.path);
    case StartProblem::Kind::WineNeeded:
        return QStringLiteral(
                   "%1 is a Windows program. Wine is needed to start it here: install Wine so that "
                   "the \"wine\" command is found, then start again.")
            .arg(problem.path);
    }
    // Reached only for a kind value outside the enum.
    return {};
}

} // namespace tw
