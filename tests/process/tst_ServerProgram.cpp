// Which server a Half-Life folder offers on this host, and how the native server is started.
#include "core/process/ServerProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tw;

// Registering ServerProgram as a metatype lets it serve as a QTest data column, which choice_data
// uses for the expected choice.
Q_DECLARE_METATYPE(tw::ServerProgram)

namespace {

// Writes `name` into `folder`, executable or not.
bool putProgram(const QString& folder, const QString& name, bool executable) {
    // The path is joined with '/', and a one-line shell header is written; a failed open or write
    // returns false, so the caller's QVERIFY fails before any choice is checked.
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
        return false;
    file.close();
    // The new permissions replace every existing bit: the owner gets read and write, plus execute
    // only when asked, and group and others get nothing. A "plain file" therefore has no execute
    // bit at all.
    auto permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

} // namespace

class tst_ServerProgram : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void nativeStart_data();
    void nativeStart();
    void windowsServerStartIsUnchanged();
    void serverDocOnlyForTheWindowsServer();
};

// Each row lists names to create as executable files, names to create without the execute bit,
// names to create as folders, whether the host is Windows, and the expected choice.
void tst_ServerProgram::choice_data() {
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("windowsHost");
    QTest::addColumn<ServerProgram>("expected");

    const auto windows = ServerProgram::WindowsServer;
    const auto native = ServerProgram::NativeLinux;
    QTest::newRow("both, Linux prefers hlds_linux")
        << QStringList{QStringLiteral("hlds_linux")} << QStringList{QStringLiteral("hlds.exe")}
        << QStringList{} << false << native;
    QTest::newRow("both, Windows prefers hlds.exe")
        << QStringList{QStringLiteral("hlds_linux")} << QStringList{QStringLiteral("hlds.exe")}
        << QStringList{} << true << windows;
    QTest::newRow("only hlds_linux") << QStringList{QStringLiteral("hlds_linux")} << QStringList{}
                                     << QStringList{} << false << native;
    // hlds_linux is present here but not executable, so even a Linux host gets the Windows server.
    QTest::newRow("hlds_linux not executable")
        << QStringList{} << QStringList{QStringLiteral("hlds_linux"), QStringLiteral("hlds.exe")}
        << QStringList{} << false << windows;
    // An executable hlds_run next to hlds.exe still gives the Windows server: only the name
    // hlds_linux is taken for the native one.
    QTest::newRow("hlds_run is never the server")
        << QStringList{QStringLiteral("hlds_run")} << QStringList{QStringLiteral("hlds.exe")} << QStringList{}
        << false << windows;
    QTest::newRow("only hlds.exe") << QStringList{} << QStringList{QStringLiteral("hlds.exe")}
                                   << QStringList{} << false << windows;
    // A directory called hlds_linux does not count as the native server.
    QTest::newRow("hlds_linux as a folder") << QStringList{} << QStringList{QStringLiteral("hlds.exe")}
                                            << QStringList{QStringLiteral("hlds_linux")} << false << windows;
}

void tst_ServerProgram::choice() {
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QStringList, folders);
    QFETCH(bool, windowsHost);
    QFETCH(ServerProgram, expected);

    // Each row gets a fresh temporary folder that is removed when it leaves scope, so no row sees
    // another's files.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString& name : folders)
        QVERIFY(QDir(folder.path()).mkdir(name));
    for (const QString& name : executables)
        QVERIFY(putProgram(folder.path(), name, true));
    for (const QString& name : plainFiles)
        QVERIFY(putProgram(folder.path(), name, false));

    // The wine path is the same in every row, so only the host flag and the folder's contents
    // change the result.
    const StartHost host{windowsHost, QStringLiteral("/usr/bin/wine")};
    QCOMPARE(serverProgramIn(folder.path(), host), expected);
}

// The library path rule: with no current value the result is just the folder, with no colon;
// otherwise the folder comes first, then ':', then the old value, e.g. "/srv/Half
// Life:/opt/lib:/usr/local/lib".
void tst_ServerProgram::nativeStart_data() {
    QTest::addColumn<QString>("currentLibraryPath");
    QTest::addColumn<QString>("expectedLibraryPath");

    const QString folder = QStringLiteral("/srv/Half Life");
    QTest::newRow("no value before") << QString() << folder;
    QTest::newRow("existing value kept after the folder")
        << QStringLiteral("/opt/lib:/usr/local/lib") << folder + QStringLiteral(":/opt/lib:/usr/local/lib");
}

void tst_ServerProgram::nativeStart() {
    QFETCH(QString, currentLibraryPath);
    QFETCH(QString, expectedLibraryPath);

    const QString folder = QStringLiteral("/srv/Half Life");
    // With port 27015, 10 players, map de_dust and Qt::Checked, the expected arguments end in
    // "+sv_lan 1". The two empty values add no arguments.
    const ServerLaunchValues values{folder,
                                    QStringLiteral("27015"),
                                    QStringLiteral("10"),
                                    QStringLiteral("de_dust"),
                                    QStringLiteral(""),
                                    QStringLiteral(""),
                                    Qt::Checked};
    // The third argument is the current LD_LIBRARY_PATH value from the row.
    const ServerLaunch start = directServerLaunch(values, ServerProgram::NativeLinux, currentLibraryPath);

    // The folder's space stays inside single strings: the program path, working directory and
    // library path match it unquoted.
    QCOMPARE(start.call.program, folder + QStringLiteral("/hlds_linux"));
    QCOMPARE(start.call.workingDir, folder);
    QCOMPARE(start.call.arguments,
             (QStringList{QStringLiteral("-game"), QStringLiteral("cstrike"), QStringLiteral("-port"),
                          QStringLiteral("27015"), QStringLiteral("+maxplayers"), QStringLiteral("10"),
                          QStringLiteral("+map"), QStringLiteral("de_dust"), QStringLiteral("+sv_lan"),
                          QStringLiteral("1")}));
    // The native start sets exactly one environment entry.
    QCOMPARE(start.environment.size(), 1u);
    QCOMPARE(start.environment.front().first, QStringLiteral("LD_LIBRARY_PATH"));
    QCOMPARE(start.environment.front().second, expectedLibraryPath);
}

// For the Windows server, the call equals directServerCall(values) and no environment is set, even
// though a library path is passed. The library path only matters for the native server.
void tst_ServerProgram::windowsServerStartIsUnchanged() {
    const ServerLaunchValues values{
        QStringLiteral("/srv/hl"), QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
        QStringLiteral("128"),     QStringLiteral(""),      Qt::Unchecked};
    const ServerLaunch start =
        directServerLaunch(values, ServerProgram::WindowsServer, QStringLiteral("/opt/lib"));
    QCOMPARE(start.call, directServerCall(values));
    QVERIFY(start.environment.empty());
}

// serverDocRefusal gives no text for the Windows server. For the native server it gives a message
// that names hlds_linux and says nothing was started.
void tst_ServerProgram::serverDocOnlyForTheWindowsServer() {
    QVERIFY(!serverDocRefusal(ServerProgram::WindowsServer));
    const std::optional<QString> refusal = serverDocRefusal(ServerProgram::NativeLinux);
    QVERIFY(refusal);
    QVERIFY(refusal->contains(QStringLiteral("hlds_linux")));
    QVERIFY(refusal->contains(QStringLiteral("Nothing was started")));
}

QTEST_GUILESS_MAIN(tst_ServerProgram)
#include "tst_ServerProgram.moc"
