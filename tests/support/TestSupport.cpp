/*
 * Provides the shared test helpers. A prompt recorder logs every dialog and answers from queues.
 * Other helpers make a fresh copy of the demo tree, read and write files, and end processes that a
 * test started from its own folders. makeForm ties these together: it builds the main window over
 * a launcher folder, with the recorder as its prompts.
 */
#include "TestSupport.h"

#include "platform/Platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <optional>

namespace tw::test {

void RecordingPrompts::message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon icon) {
    messages.push_back({title, text, icon});
}

QString RecordingPrompts::chooseFolder(QWidget*, const QString&) {
    if (folderAnswers.empty())
        return {};
    // Answers are used front to back, one per call, so a test queues them in the order the dialogs
    // will come.
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

bool RecordingPrompts::ask(QWidget*, const QString& title, const QString& text) {
    messages.push_back({title, text, QMessageBox::Question});
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int RecordingPrompts::choose(QWidget*, const QString& title, const QString& text,
                             const QStringList& offered) {
    // The offered choices are added to the recorded text: text "Pick" with choices A and B is
    // recorded as "Pick [A | B]".
    messages.push_back({title, text + QStringLiteral(" [") + offered.join(QStringLiteral(" | ")) + u']',
                        QMessageBox::Question});
    if (choices.empty())
        return -1;
    const int answer = choices.front();
    choices.pop_front();
    return answer;
}

QStringList RecordingPrompts::texts() const {
    QStringList all;
    for (const Message& m : messages)
        all << m.text;
    return all;
}

namespace {
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The part of the path below `from` is placed under `to`: with from "/d", the source
        // "/d/a/b.txt" becomes to + "/a/b.txt".
        const QString target = to + source.mid(from.size());
        if (QFileInfo(source).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}
} // namespace

DemoCopy::DemoCopy() {
    copyTree(QStringLiteral(TARNWICK_DEMO_DIR), m_dir.path());
    // hlds.cfg gets one CR LF line: the quoted Half-Life folder of this copy, then an empty quoted
    // field.
    writeFile(m_dir.path() + QStringLiteral("/hlds.cfg"),
              "\"" + QFile::encodeName(halfLife()) + "\",\"\"\r\n");
}

QString DemoCopy::mod(const QString& name) const {
    const QString folder = halfLife() + QStringLiteral("/cstrike");
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write test file %s", qPrintable(path));
    file.write(bytes);
}

QByteArray demoServerCfgNamed(const QString& serverName) {
    QByteArray bytes = readFile(QStringLiteral(TARNWICK_DEMO_DIR "/HalfLife/cstrike/server.cfg"));
    bytes.replace("hostname \"Tarnwick demo server\"\r\n",
                  QByteArray("hostname \"" + serverName.toUtf8() + "\"\r\n"));
    bytes.replace("mp_chasecam-1\r\n", "mp_chasecam 0\r\n"); // no mode selected reads back as the first
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray allFilesBelow(const QString& folder) {
    QByteArray bytes;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        bytes += readFile(files.next());
    return bytes;
}

QByteArray numberedLines(int first, int last) {
    QByteArray bytes;
    for (int i = first; i <= last; ++i)
        bytes += QByteArray::number(i) + '\n';
    return bytes;
}

bool removeFolder(const QString& path) {
    // The existence check makes the result false while the folder is still there, as under Wine
    // while a handle stays open.
    return QDir(path).removeRecursively() && !QFileInfo::exists(path);
}

void endProgramsIn(const QString& folder) {
    // canonicalFilePath is empty for a missing folder. Comparing canonical paths means links and
    // ".." cannot move a program in or out of the folder.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return;
    const Qt::CaseSensitivity letterCase = onWindows() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto liesBelowRoot = [&root, letterCase](const std::string& program) {
        const QString canonical = QFileInfo(QString::fromStdString(program)).canonicalFilePath();
        // The appended '/' keeps a sibling such as "/t/ab" from counting as lying below "/t/a".
        return !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'), letterCase);
    };
    for (const platform::ProcessEntry& process : platform::runningProcesses()) {
        if (!liesBelowRoot(platform::processProgramPath(process.pid)))
            continue;
        // The path is checked again through the held handle, because the process number may have
        // passed to another program after the listing.
        const std::optional<platform::ProcessHandle> held = platform::openProcess(process.pid);
        if (held && liesBelowRoot(held->program()))
            platform::endHard(*held);
    }
}

bool onWindows() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

std::unique_ptr<Form1> makeForm(const QString& launcherFolder, RecordingPrompts& prompts, Environment env) {
    env.launcherFolder = launcherFolder;
    env.prompts = &prompts;
    // Only an empty serverLogFolder gets the default, so a test can pass its own folder in `env`.
    if (env.serverLogFolder.isEmpty()) // the servers' run logs stay in the test's own folder
        env.serverLogFolder = launcherFolder + QStringLiteral("/server-logs");
    return std::make_unique<Form1>(std::move(env));
}

} // namespace tw::test
