#include "core/process/ServerLog.h"

#include "core/files/TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

namespace tw {

namespace {

const QString logPrefix = QStringLiteral("server-");
const QString logSuffix = QStringLiteral(".log");
const QString lockSuffix = QStringLiteral(".lock");
// names the log of the last long run
const QString longRunMarker = QStringLiteral("last-long-run");

// A log's run number, or 0 for a name of another form (the logs of earlier launchers, named by
// local time, count as older than every numbered one).
qint64 runNumber(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^server-(\\d{6,})-\\d{8}T\\d{6}Z\\.log$"));
    const QRegularExpressionMatch match = numbered.match(name);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// At most this much of the start of a cut log is left out more, so that it begins with a whole line.
constexpr qint64 lineStartSearch = 64 * 1024;

} // namespace

QByteArray logCutNote(qint64 limitBytes) {
    return QStringLiteral("[Tarnwick: the start of this run's output is left out; its log keeps the newest "
                          "%1 to %2 MiB]\n")
        .arg(double(limitBytes) / (2 * 1024 * 1024), 0, 'g', 3)
        .arg(double(limitBytes) / (1024 * 1024), 0, 'g', 3)
        .toUtf8();
}

ServerRunLog::ServerRunLog(const QString& path, qint64 limitBytes)
    : m_file(path)
    , m_lock(path + lockSuffix)
    , m_limit(limitBytes) {
    m_opened.start();
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        m_problem = QStringLiteral("Cannot write the server log %1: %2")
                        .arg(QDir::toNativeSeparators(path), m_file.errorString());
        return;
    }
    // a lock is held as long as its process lives, however long the run
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0)) {
        m_problem = QStringLiteral("Cannot write the server log %1: its lock file cannot be made")
                        .arg(QDir::toNativeSeparators(path));
        m_file.remove();
    }
}

ServerRunLog::~ServerRunLog() {
    close();
}

void ServerRunLog::close() {
    m_file.close();
    m_lock.unlock();
}

void ServerRunLog::write(const QByteArray& bytes) {
    if (!m_file.isOpen() || bytes.isEmpty())
        return;
    if (m_written + bytes.size() > m_limit) {
        keepTheEndWith(bytes);
        return;
    }
    const qint64 written = m_file.write(bytes);
    if (written > 0)
        m_written += written;
}

void ServerRunLog::keepTheEndWith(const QByteArray& bytes) {
    const QByteArray note = logCutNote(m_limit);
    const qint64 keep = std::max<qint64>(m_limit / 2 - note.size(), 0);
    QByteArray tail;
    if (bytes.size() >= keep) {
        tail = bytes.right(keep);
    } else {
        const qint64 fromFile = std::min(keep - bytes.size(), m_written);
        if (!m_file.seek(m_written - fromFile))
            return;
        tail = m_file.read(fromFile) + bytes;
    }
    // begin with a whole line where one begins near the start
    const qsizetype lineEnd = tail.indexOf('\n');
    if (lineEnd >= 0 && lineEnd < std::min<qint64>(lineStartSearch, tail.size() / 4))
        tail.remove(0, lineEnd + 1);
    // written over the start, then cut to size: the file is whole again as soon as it is short
    if (!m_file.seek(0) || m_file.write(note + tail) != note.size() + tail.size())
        return;
    m_written = note.size() + tail.size();
    m_file.resize(m_written);
    m_file.seek(m_written);
    m_cut = true;
}

ServerLogFolder::ServerLogFolder(QString folder, int keep, qint64 limitBytes, qint64 longRunMs)
    : m_folder(std::move(folder))
    , m_keep(keep)
    , m_limit(limitBytes)
    , m_longRunMs(longRunMs) {}

QString ServerLogFolder::standardFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/server-logs");
}

ServerLogFolder ServerLogFolder::forHalfLifeFolder(const QString& halfLifePath) const {
    if (halfLifePath.isEmpty())
        return *this;
    const QString path = QDir::cleanPath(QDir(halfLifePath).absolutePath());
    QString name = QDir(path).dirName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return ServerLogFolder(m_folder + QLatin1Char('/') + name.left(40) + QLatin1Char('-') +
                               QString::fromLatin1(hash.left(8)),
                           m_keep, m_limit, m_longRunMs);
}

QStringList ServerLogFolder::runLogs() const {
    const QDir dir(m_folder);
    QStringList names = dir.entryList({logPrefix + QLatin1Char('*') + logSuffix}, QDir::Files, QDir::Name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return runNumber(a) < runNumber(b); });
    QStringList logs;
    for (const QString& name : std::as_const(names))
        logs << dir.filePath(name);
    return logs;
}

QString ServerLogFolder::lastLongRun() const {
    const auto marker = readFileBytes(QDir(m_folder).filePath(longRunMarker));
    if (!std::holds_alternative<QByteArray>(marker))
        return {};
    const QString name = QString::fromUtf8(std::get<QByteArray>(marker)).trimmed();
    // only a log's own name: the marker never points out of the folder
    if (runNumber(name) == 0 || !QFileInfo::exists(QDir(m_folder).filePath(name)))
        return {};
    return QDir(m_folder).filePath(name);
}

std::unique_ptr<ServerRunLog> ServerLogFolder::startRun(const QDateTime& started) const {
    QDir().mkpath(m_folder);
    const QDir dir(m_folder);
    const QStringList before = runLogs();
    qint64 number = before.isEmpty() ? 0 : runNumber(QFileInfo(before.last()).fileName());
    const QString stamp = started.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // another launcher may take the same number at the same moment: the one that makes the file
    // has it, the other takes the next
    std::unique_ptr<ServerRunLog> log;
    for (int attempt = 0;; ++attempt) {
        const QString path = dir.filePath(
            logPrefix + QStringLiteral("%1-").arg(++number, 6, 10, QLatin1Char('0')) + stamp + logSuffix);
        if (QFileInfo::exists(path) && attempt < 100)
            continue;
        log = std::make_unique<ServerRunLog>(path, m_limit);
        const bool takenMeanwhile = !log->problem().isEmpty() && QFileInfo::exists(path);
        if (!takenMeanwhile || attempt >= 100)
            break;
    }

    // everything older than the newest `keep`, but the last long run and the open ones
    const QStringList logs = runLogs();
    const QString longRun = lastLongRun();
    for (qsizetype i = 0; i < logs.size() - m_keep; ++i) {
        const QString& old = logs.at(i);
        if (old == longRun || old == log->path())
            continue;
        QLockFile lock(old + lockSuffix);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // open in a launcher
        QFile::remove(old);
        lock.unlock();
    }
    return log;
}

void ServerLogFolder::finishRun(ServerRunLog& log) const {
    const bool wasOpen = log.problem().isEmpty();
    log.close();
    // a marker that cannot be written only leaves that log to the usual pruning
    if (wasOpen && log.elapsedMs() > m_longRunMs)
        (void)writeFileBytes(QDir(m_folder).filePath(longRunMarker),
                             QFileInfo(log.path()).fileName().toUtf8());
}

} // namespace tw
