#pragma once

#include "core/process/OutputLines.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace tw {

class CommandHistory;
class ConsoleLines;
class IncidentList;

// "Server Console": a window of its own showing the current server run's output as it comes,
// read-only, with the folder of the run logs, and below it the line ("Command:") on which the
// operator types console commands for the server. Up and Down walk the commands typed before.
class ServerConsole final : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrollBackLines = 5000;

    ServerConsole(const QString& logFolder, QWidget* parent = nullptr);

    // Shows the window (or brings it to the front) without blocking the main window.
    void showConsole();
    // A new run: its output follows this line.
    void beginRun(const QString& logPath, const QString& problem);
    void appendOutput(const QByteArray& bytes);
    // Something the launcher did to the server (a restart, a hang), set apart from its output. It
    // is shown with the output that follows it, in one go.
    void noteEvent(const QString& text);
    // The run's output ended: everything not shown yet is shown now, the unfinished last line too.
    void endRun();
    // The reply to a command, shown below its echo.
    void showReply(const QString& text);
    // The command line takes commands only while `enabled`; otherwise it is greyed and its tooltip
    // says why.
    void setCommandsEnabled(bool enabled);
    // What Up and Down walk.
    void setHistory(CommandHistory* history) { m_history = history; }

    QLineEdit& commandLine() { return *m_command; }

    QListView& output() { return *m_output; }
    // The server's incidents, below the command line.
    IncidentList& incidents() { return *m_incidents; }
    const ConsoleLines& lines() const { return *m_shown; }

signals:
    // The operator typed a command and pressed Enter.
    void commandEntered(const QString& command);

private:
    void showUnshown();
    void showSoon();
    void dropUnshownBeyondScrollBack();
    // The output not shown yet, cut into lines after those already waiting.
    void takeUnshownLines();
    void appendLines(const QByteArray& lines);
    // The selected lines, in order, onto the clipboard.
    void copySelectedLines();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterCommand();

    ConsoleLines* m_shown = nullptr;
    QListView* m_output = nullptr;
    QLabel* m_logFolder = nullptr;
    QLineEdit* m_command = nullptr;
    IncidentList* m_incidents = nullptr;
    CommandHistory* m_history = nullptr;
    OutputLines m_outputLines;
    // What is not shown yet: whole lines (the launcher's notes, and the output that came before
    // them), then output as it came. The console changes at most a few times a second, however
    // fast a server writes, and of each batch only the lines that stay in the scroll-back are kept.
    QByteArray m_unshownLines;
    QList<QByteArray> m_unshown;
    qsizetype m_unshownBytes = 0;
    // Output beyond this many bytes is cut down to what the scroll-back keeps.
    qsizetype m_unshownBytesToTrim;
    QTimer m_showTimer;
};

} // namespace tw
