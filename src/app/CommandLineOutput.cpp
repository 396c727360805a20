/*
 * Output and lookup helpers for the command-line subcommands; usageError writes its two lines
 * through printLine.
 */
#include "app/CommandLineOutput.h"

#include "BuildConfig.h"
#include "core/files/LauncherFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tw {

void printLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    // The UTF-8 bytes and the line end go out in one fwrite before the flush.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString foundLauncherFolder() {
    // The working folder is tried before the program's folder; only the chosen folder is returned
    // from the result.
    return chooseLauncherFolder({QDir::currentPath(), QCoreApplication::applicationDirPath()},
                                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                QString::fromUtf8(build::version))
        .folder;
}

int usageError(const QString& programPath, const QString& problem, const QString& usage) {
    // completeBaseName drops the path and last suffix: "/opt/bin/run.sh" becomes "run".
    const QString program = QFileInfo(programPath).completeBaseName();
    printLine(stderr, program + QStringLiteral(": ") + problem);
    printLine(stderr, QStringLiteral("Usage: ") + usage.arg(program));
    return 2;
}

} // namespace tw
