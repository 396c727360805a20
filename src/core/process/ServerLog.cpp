#include "core/process/ServerLog.h"

#include <QDir>
#include <QStandardPaths>

namespace tw {

namespace {
const QString logPrefix = QStringLiteral("server-");
const QString logSuffix = QStringLiteral(".log");
} // namespace

QByteArray logCutNote(qint64 limitBytes) {
    return QStringLiteral("\n[Tarnwick: this log is cut at %1 MiB; later output is shown in the Server "
                          "Console only]\n")
        .arg(double(limitBytes) / (1024 * 1024), 0, 'g', 3)
        .toUtf8();
}

ServerRunLog::ServerRunLog(const QString& path, qint64 limitBytes)
    : m_file(path)
    , m_limit(limitBytes) {
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_problem = QStringLiteral("Cannot write the server log %1: %2")
                        .arg(QDir::toNativeSeparators(path), m_file.errorString());
}

void ServerRunLog::write(const QByteArray& bytes) {
    if (!m_file.isOpen() || m_cut || bytes.isEmpty())
        return;
    const QByteArray note = logCutNote(m_limit);
    const qint64 room = m_limit - note.size() - m_written;
    if (bytes.size() <= room) {
        m_written += m_file.write(bytes);
    } else {
        if (room > 0)
            m_written += m_file.write(bytes.left(room));
        m_written += m_file.write(note);
        m_cut = true;
    }
    m_file.flush();
}

ServerLogFolder::ServerLogFolder(QString folder, int keep, qint64 limitBytes)
    : m_folder(std::move(folder))
    , m_keep(keep)
    , m_limit(limitBytes) {}

QString ServerLogFolder::standardFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/server-logs");
}

QStringList ServerLogFolder::runLogs() const {
    QStringList logs;
    const QDir dir(m_folder);
    // names carry the start time, so name order is start order
    for (const QString& name :
         dir.entryList({logPrefix + QLatin1Char('*') + logSuffix}, QDir::Files, QDir::Name))
        logs << dir.filePath(name);
    return logs;
}

std::unique_ptr<ServerRunLog> ServerLogFolder::startRun(const QDateTime& started) {
    QDir().mkpath(m_folder);
    const QDir dir(m_folder);
    const QString stamp = started.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = logPrefix + stamp + logSuffix;
    for (int n = 2; dir.exists(name); ++n) // two starts within one millisecond; "_" sorts after "."
        name = logPrefix + stamp + QStringLiteral("_%1").arg(n) + logSuffix;
    auto log = std::make_unique<ServerRunLog>(dir.filePath(name), m_limit);

    QStringList logs = runLogs();
    while (logs.size() > m_keep)
        QFile::remove(logs.takeFirst());
    return log;
}

} // namespace tw
