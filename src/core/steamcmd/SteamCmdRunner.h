#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace tw {

// One install or update of app 90 into a folder.
struct SteamCmdRequest {
    QString program; // SteamCMD
    QString folder;  // the Half-Life folder
    bool validate = false;
    int maxRuns = 5;
};

// Where an install or update is.
struct SteamCmdProgress {
    QString stage; // "starting SteamCMD", "downloading", "verifying update", "putting your files back", ...
    double percent = -1; // -1 while SteamCMD has said no percentage for the stage
    int run = 0;         // 1 for the first SteamCMD run
    int maxRuns = 5;
};

// Runs SteamCMD (an argument vector, never a shell) until the server in the folder is complete: again
// while the server program or cstrike/liblist.gam is missing or SteamCMD said "Error! App '90' state is
// 0x...", at most maxRuns times. SteamCMD writes its output line by line, thousands of progress lines
// a minute: it goes to a file in a temporary folder, read every tenth of a second, so the launcher
// wakes ten times a second rather than once a line.
class SteamCmdRunner final : public QObject {
    Q_OBJECT
public:
    explicit SteamCmdRunner(QObject* parent = nullptr);
    ~SteamCmdRunner() override;

    // +force_install_dir <folder> +login anonymous +app_update 90 [validate] +quit
    static QStringList argumentsFor(const SteamCmdRequest& request);

    void start(const SteamCmdRequest& request);
    // Ends the running SteamCMD (the process started here, with what it started); finished follows.
    void cancel();
    // Ends it as cancel() does and waits for its end; nothing follows.
    void endNow();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

signals:
    void progress(const tw::SteamCmdProgress& progress);
    void outputLine(const QString& line);
    // complete: the server in the folder is whole; otherwise `message` says why not.
    void finished(bool complete, const QString& message, bool cancelled);

private:
    void startRun();
    void readOutput();
    // True when the line moved the progress on.
    bool takeLine(QByteArrayView bytes);
    void runEnded(int exitCode, QProcess::ExitStatus status);
    void startFailed(QProcess::ProcessError error);
    void finish(bool complete, const QString& message);

    SteamCmdRequest m_request;
    QProcess m_process;
    QTemporaryDir m_outputFolder;
    QFile m_output; // this run's output, read as it grows
    QTimer m_outputPoll;
    QByteArray m_pending; // output after the last line end
    SteamCmdProgress m_progress;
    QString m_lastError; // the state of this run's "Error! App '90' state is ..." line
    bool m_cancelled = false;
    bool m_finished = true;
};

} // namespace tw
