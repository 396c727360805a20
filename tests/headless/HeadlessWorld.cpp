#include "HeadlessWorld.h"

#include "LauncherUnderTest.h"
#include "StandinRecords.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/ServerConsole.h"
#include "platform/Platform.h"

#include <QFileInfo>
#include <QTreeWidget>
#include <csignal>

namespace tw::test {

namespace {

const QString startLogName = QStringLiteral("starts.log");
const QString signalLogName = QStringLiteral("signals.log");

} // namespace

// The port is picked once, when the world is built, so every environment and command made from
// this world shares it. Any temporary folder that could not be made stops the whole test run.
HeadlessWorld::HeadlessWorld()
    : m_port(QString::number(freeUdpPort())) {
    if (!m_demo.isValid() || !m_home.isValid() || !m_runtime.isValid() || !m_logs.isValid())
        qFatal("cannot make the temporary folders of a headless test");
    installProgram(serverProgram(), standinImage(STANDIN_HLDS_LINUX));
}

void HeadlessWorld::writeOptions(const QByteArray& text) const {
    writeFile(launcherFolder() + QStringLiteral("/tarnwick.ini"), text);
}

void HeadlessWorld::writeFolders(const QByteArray& text) const {
    writeFile(launcherFolder() + QStringLiteral("/hlds.cfg"), text);
}

QProcessEnvironment HeadlessWorld::environment(const QStringList& extra) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
          "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
    environment.insert(QStringLiteral("TARNWICK_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("TARNWICK_STANDIN_LOG"), m_logs.filePath(startLogName));
    environment.insert(QStringLiteral("TARNWICK_STANDIN_SIGNAL_LOG"), m_logs.filePath(signalLogName));
    // Each extra entry is NAME=value, split at the first '='. For example, "A=b=c" sets A to
    // "b=c", and an entry without '=' sets a variable with an empty value. Extras are inserted
    // last, so they override the defaults above.
    for (const QString& variable : extra)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return environment;
}

void HeadlessWorld::useHldsExe(const char* standin) const {
    QFile::remove(serverProgram());
    installProgram(halfLife() + QStringLiteral("/hlds.exe"), standinImage(standin));
}

QString HeadlessWorld::setRconPassword(const QByteArray& password) const {
    const QString serverCfg = halfLife() + QStringLiteral("/cstrike/server.cfg");
    writeFile(serverCfg, readFile(serverCfg).replace("//rcon_password \r\n",
                                                     QByteArray("rcon_password " + password + "\r\n")));
    return serverCfg;
}

// Sets the same runtime and log variables in the test process itself, so code running in-process
// uses this world's folders and logs too.
void HeadlessWorld::useInThisProcess() const {
    qputenv("TARNWICK_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_logs.filePath(startLogName)));
    qputenv("TARNWICK_STANDIN_SIGNAL_LOG", QFile::encodeName(m_logs.filePath(signalLogName)));
}

// The log is parsed only when startCount reports at least one record; otherwise the result is an
// empty vector.
std::vector<standin::StartRecord> HeadlessWorld::starts() const {
    return startCount() > 0 ? standin::readStartRecords(m_logs.filePath(startLogName).toStdString())
                            : std::vector<standin::StartRecord>{};
}

qsizetype HeadlessWorld::startCount() const {
    return tw::test::startCount(m_logs.filePath(startLogName));
}

// Gives one entry per non-empty line of the signal log.
QStringList HeadlessWorld::politeEnds() const {
    return QString::fromLatin1(readFile(m_logs.filePath(signalLogName))).split(u'\n', Qt::SkipEmptyParts);
}

QList<qint64> HeadlessWorld::runningServers() const {
    const std::string program = QFileInfo(serverProgram()).canonicalFilePath().toStdString();
    QList<qint64> running;
    for (const platform::ProcessEntry& process : platform::runningProcesses())
        if (process.imageName == "hlds_linux" && platform::processProgramPath(process.pid) == program &&
            platform::processIsAlive(process.pid))
            running << process.pid;
    return running;
}

QStringList consoleLines(Form1& form) {
    QStringList lines;
    const ConsoleLines& shown = partsOf(form).console.lines();
    for (int row = 0; row < shown.rowCount(); ++row)
        lines << shown.line(row);
    return lines;
}

QStringList playerNames(const QTreeWidget& list) {
    QStringList names;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        names << list.topLevelItem(row)->text(0);
    return names;
}

// On timeout the child is killed and waited for, and the default Finished is returned with no
// output. exitCode is set only on a normal exit, so a crash keeps the default.
Finished runToEnd(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& workingFolder) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(patience)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Finished tarnwickCommand(const HeadlessWorld& world, const QStringList& arguments,
                         const QString& workingFolder) {
    return runToEnd(QStringLiteral(TARNWICK_PROGRAM), arguments, world.environment(), workingFolder);
}

// Stops the test run if the child has not started within `patience`. The pid is kept for signal().
Headless::Headless(const HeadlessWorld& world, const QStringList& arguments, const QString& workingFolder,
                   const QStringList& extraEnvironment)
    : m_world(world) {
    m_process.setProcessEnvironment(world.environment(extraEnvironment));
    m_process.setWorkingDirectory(workingFolder);
    m_process.start(QStringLiteral(TARNWICKD_PROGRAM), arguments);
    if (!m_process.waitForStarted(patience))
        qFatal("cannot start %s: %s", TARNWICKD_PROGRAM, qPrintable(m_process.errorString()));
    m_pid = m_process.processId();
}

Headless::~Headless() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(patience))
            m_process.kill();
        m_process.waitForFinished();
    }
    // what a failed test left running: only the stand-ins of this world's own folder
    for (const qint64 pid : m_world.runningServers())
        platform::terminateProcess(pid);
}

// Returns true when kill() accepted the signal for the child's pid.
bool Headless::signal(int number) const {
    return ::kill(pid_t(m_pid), number) == 0;
}

// Each read drains the pipe, so output is accumulated in m_out, and every call returns all lines
// seen so far.
QStringList Headless::lines() {
    m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    return m_out.split(u'\n', Qt::SkipEmptyParts);
}

// Returns -1 while the child runs or after it crashed.
int Headless::exitCode() const {
    return ended() && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Accumulated like lines(), since reading empties the pipe.
QString Headless::errors() {
    m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_err;
}

} // namespace tw::test
