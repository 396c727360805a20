#pragma once

#include "core/process/OutputLines.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QListView;

namespace tw {

class ConsoleLines;

// "Server Console": a window of its own showing the current server run's output as it comes,
// read-only, with the folder of the run logs.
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
    // Something the launcher did to the server (a restart, a hang), set apart from its output.
    void noteEvent(const QString& text);
    // The run's output ended: the unfinished last line, if any, is shown too.
    void endRun();

    QListView& output() { return *m_output; }
    const ConsoleLines& lines() const { return *m_shown; }

private:
    void showUnshown();
    void dropUnshownBeyondScrollBack();
    void appendLines(QStringList lines);
    // The selected lines, in order, onto the clipboard.
    void copySelectedLines();

    ConsoleLines* m_shown = nullptr;
    QListView* m_output = nullptr;
    QLabel* m_logFolder = nullptr;
    OutputLines m_outputLines;
    // Output not shown yet, as it came: a fast server's output is shown a few times a second, and
    // of each batch only the lines that stay in the scroll-back are decoded.
    QList<QByteArray> m_unshown;
    qsizetype m_unshownBytes = 0;
    QTimer m_showTimer;
};

} // namespace tw
