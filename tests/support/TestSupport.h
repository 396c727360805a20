#pragma once

#include "Controls.h"
#include "gui/common/UserPrompts.h"
#include "gui/window/Form1.h"
#include "gui/window/Form1Parts.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <memory>

namespace tw::test {

// Stands in for the operator: records every message box and question (a question with the icon
// Question) and answers folder choosers and questions from queues.
class RecordingPrompts final : public UserPrompts {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override;
    QString chooseFolder(QWidget* parent, const QString& prompt) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
    int choose(QWidget* parent, const QString& title, const QString& text,
               const QStringList& choices) override;

    std::vector<Message> messages;
    std::deque<QString> folderAnswers; // empty queue: the operator cancels
    std::deque<bool> answers;          // empty queue: the operator says No
    std::deque<int> choices;           // empty queue: the operator cancels
    QStringList texts() const;
};

// A fresh copy of the demo folder in a temporary folder, with hlds.cfg naming its Half-Life folder.
class DemoCopy {
public:
    DemoCopy();
    QString root() const { return m_dir.path(); }
    QString halfLife() const { return m_dir.path() + QStringLiteral("/HalfLife"); }
    QString mod(const QString& name = {}) const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// A folder whose files cannot be changed, even by an administrator: as root a small tmpfs mounted
// read-only, otherwise a folder without write permission. Filled with `files` (name -> bytes) first.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::map<QString, QByteArray>& files);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    QString path() const { return m_dir.path(); }
    // Empty when the folder is ready; otherwise why it could not be made.
    QString problem() const { return m_problem; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};

// Writes `bytes` to `path`, creating folders as needed.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Every file below `folder` (hidden ones and those in subfolders too), read whole one after another:
// where a test looks for what must show nowhere.
QByteArray allFilesBelow(const QString& folder);
// The lines "first" to "last", each ended by a line feed: about 5 bytes a line, as a server's
// output comes.
QByteArray numberedLines(int first, int last);

// Why a test that removes a folder holding the watched maps folder is skipped under Wine: Wine
// removes a folder only when its last handle closes, and the maps list's folder watcher keeps one.
inline constexpr char wineKeepsWatchedFolders[] =
    "Wine keeps a removed folder until its last handle closes; the maps list's watcher holds one inside";
// Removes the folder `path` with everything in it; true when it is gone.
bool removeFolder(const QString& path);
// True on Windows (and so under Wine).
bool onWindows();

// Ends at once every process of this user whose program file lies in `folder` or below it: the
// programs a test started from its own temporary folders, and nothing of other tests or of the
// machine. Each is held by a handle first, so a process number handed on meanwhile is left alone.
void endProgramsIn(const QString& folder);

// The demo's server.cfg exactly as the launcher writes it back after reading it (UTF-8, CR LF),
// with `serverName` as the server's name.
QByteArray demoServerCfgNamed(const QString& serverName);

// A main window over `launcherFolder` answering through `prompts`, not yet loaded.
std::unique_ptr<Form1> makeForm(const QString& launcherFolder, RecordingPrompts& prompts,
                                Environment env = {});

} // namespace tw::test
