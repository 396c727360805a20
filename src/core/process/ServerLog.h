#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>

namespace tw {

// One run's output file. Writes stop at the size limit, with a note saying so at the cut.
class ServerRunLog {
public:
    ServerRunLog(const QString& path, qint64 limitBytes);

    // Empty when the file is open; otherwise why it could not be opened.
    QString problem() const { return m_problem; }
    QString path() const { return m_file.fileName(); }
    bool wasCut() const { return m_cut; }

    // Appends `bytes` and flushes, so the file is complete whenever the launcher ends.
    void write(const QByteArray& bytes);

private:
    QFile m_file;
    qint64 m_limit;
    qint64 m_written = 0;
    bool m_cut = false;
    QString m_problem;
};

// The folder of the server's run logs: one file per run, the newest `keep` runs kept.
class ServerLogFolder {
public:
    static constexpr int defaultKeep = 5;
    static constexpr qint64 defaultLimitBytes = 10 * 1024 * 1024;

    explicit ServerLogFolder(QString folder, int keep = defaultKeep, qint64 limitBytes = defaultLimitBytes);
    // "server-logs" in the launcher's per-user data folder.
    static QString standardFolder();

    QString folder() const { return m_folder; }
    // Opens the log of a run started at `started` and removes the oldest runs beyond `keep`.
    std::unique_ptr<ServerRunLog> startRun(const QDateTime& started);
    // The run logs, oldest first.
    QStringList runLogs() const;

private:
    QString m_folder;
    int m_keep;
    qint64 m_limit;
};

// The line written where a run log is cut.
QByteArray logCutNote(qint64 limitBytes);

} // namespace tw
