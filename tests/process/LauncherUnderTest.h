#pragma once
// A loaded main window over a fresh demo copy, for the start and stop commands.

#include "TestSupport.h"

namespace tw::test {

// What a start through Environment::startProgram was asked to run.
struct StartRequest {
    QString program;
    QStringList arguments;
    QString workingDir;
};

class LauncherUnderTest {
public:
    // The demo's Half-Life folder is renamed to `halfLifeName` and gets `serverImage` as its
    // hlds.exe (executable); then the window is created and loaded.
    LauncherUnderTest(const QString& halfLifeName, const QByteArray& serverImage, Environment env = {});
    // Closes the window, then ends the servers still running from its folder (and nothing else).
    ~LauncherUnderTest();
    LauncherUnderTest(const LauncherUnderTest&) = delete;
    LauncherUnderTest& operator=(const LauncherUnderTest&) = delete;

    Form1& form() { return *m_form; }
    Supervisor& supervisor() { return partsOf(*m_form).supervisor; }
    QString root() const { return m_demo.root(); }
    QString halfLife() const { return m_halfLife; }
    QString serverProgram() const { return m_halfLife + QStringLiteral("/hlds.exe"); }

    // The command-line fields of the form.
    void setCommandLine(const QString& port, const QString& players, const QString& map,
                        const QString& heapSize, Qt::CheckState lan);
    // The three choices of the start command.
    void setStartChoices(Qt::CheckState serverDoc, Qt::CheckState schedule, Qt::CheckState alwaysUp);

    // True once the launcher sent its window to the tray (without a tray: minimised it).
    bool wasMinimised() const { return m_sentToTray; }

    RecordingPrompts prompts;

private:
    DemoCopy m_demo;
    QString m_halfLife;
    std::unique_ptr<Form1> m_form;
    bool m_sentToTray = false;
};

// Writes `image` to `path` as an executable file.
void installProgram(const QString& path, const QByteArray& image);

} // namespace tw::test
