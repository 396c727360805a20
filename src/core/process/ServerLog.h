#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QString>
#include <memory>

namespace tw {

// One run's output file. It keeps the end of the run: once the next write would take it past its
// limit, it is rewritten to hold a note and the newest output, about half the limit of it, and
// writing goes on after that. So it never grows past the limit, always ends with the newest
// output, and holds at least the last half of the limit.
//
// While it is open the log is locked by a lock file beside it (`<log>.lock`, QLockFile: the
// process id, program and host), so that no launcher, this one or another, prunes it meanwhile. A
// launcher that ended without letting go leaves a lock file whose process is gone, which counts
// as free.
class ServerRunLog {
public:
    ServerRunLog(const QString& path, qint64 limitBytes);
    ~ServerRunLog();

    // Empty when the file is open; otherwise why it could not be opened.
    QString problem() const { return m_problem; }
    QString path() const { return m_file.fileName(); }
    // Whether the start of the output was left out to keep the end.
    bool wasCut() const { return m_cut; }
    // How long since the log was opened, as the run's length.
    qint64 elapsedMs() const { return m_opened.elapsed(); }

    // Appends `bytes`, at once on disk, so the file is complete whenever the launcher ends.
    void write(const QByteArray& bytes);
    // Closes the file and lets go of its lock.
    void close();

private:
    // Rewrites the file as the note, its newest output and `bytes` after it.
    void keepTheEndWith(const QByteArray& bytes);

    QFile m_file;
    QLockFile m_lock;
    QElapsedTimer m_opened;
    qint64 m_limit;
    qint64 m_written = 0;
    bool m_cut = false;
    QString m_problem;
};

// A folder of the server's run logs: one file per run, named by a run counter and the start in UTC
// ("server-000042-20260301T235958Z.log"), so name order is run order even when the clock is set
// back. Each run's start prunes the folder to its newest `keep` runs, but never removes the log of
// the last run that lasted longer than `longRunMs` (the last long run: it holds what led up to a
// crash loop), nor a log that is open, in this launcher or another.
class ServerLogFolder {
public:
    static constexpr int defaultKeep = 5;
    static constexpr qint64 defaultLimitBytes = 10 * 1024 * 1024;
    static constexpr qint64 defaultLongRunMs = 60'000;

    explicit ServerLogFolder(QString folder, int keep = defaultKeep, qint64 limitBytes = defaultLimitBytes,
                             qint64 longRunMs = defaultLongRunMs);
    // "server-logs" in the launcher's per-user data folder.
    static QString standardFolder();

    QString folder() const { return m_folder; }
    // The logs of the server in `halfLifePath`: a folder of their own below this one, named after
    // that folder's last part and a hash of its whole path, with the same settings. An empty path
    // gives this folder.
    ServerLogFolder forHalfLifeFolder(const QString& halfLifePath) const;

    // Opens the log of a run started at `started`, then prunes the folder.
    std::unique_ptr<ServerRunLog> startRun(const QDateTime& started) const;
    // The run's output is complete: its log is closed, and kept as the last long run if it lasted
    // longer than `longRunMs`.
    void finishRun(ServerRunLog& log) const;
    // The run logs, oldest first.
    QStringList runLogs() const;
    // The log of the last long run, if it is still there; empty otherwise.
    QString lastLongRun() const;

private:
    QString m_folder;
    int m_keep;
    qint64 m_limit;
    qint64 m_longRunMs;
};

// The line at the start of a run log whose earlier output was left out to keep the end.
QByteArray logCutNote(qint64 limitBytes);

} // namespace tw
