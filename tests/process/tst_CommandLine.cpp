// The server's command line as program + argument list, direct and through ServerDoc.
#include "core/process/CommandLine.h"

#include <QDir>
#include <QTest>

// Lets ServerLaunchValues be a QTest data column.
Q_DECLARE_METATYPE(tw::ServerLaunchValues)

using namespace tw;

namespace {

// Both folders contain a space, so the expected rows show each path stays one argument.
const QString halfLife = QStringLiteral("/srv/Half Life");
const QString serverDocFolder = QStringLiteral("/opt/Server Doc");

// Gives the path with native separators: on Windows "/srv/Half Life" and "hlds.exe" become
// "\srv\Half Life\hlds.exe", elsewhere the slashes stay.
QString inFolder(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

ServerLaunchValues values(const QString& port, const QString& players, const QString& map,
                          const QString& heap, Qt::CheckState lan) {
    // The brace order must follow the field order of ServerLaunchValues: Half-Life folder, port,
    // players, map, heap size, ServerDoc folder, LAN state.
    return {halfLife, port, players, map, heap, serverDocFolder, lan};
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void direct_data();
    void direct();
    void serverDoc_data();
    void serverDoc();
};

// Each row pairs form values with the exact arguments after the program: -game cstrike, then
// -port, +maxplayers and +map with their values, then +sv_lan 1 only when LAN is checked, then
// -heapsize only when one is given.
void tst_CommandLine::direct_data() {
    QTest::addColumn<ServerLaunchValues>("values");
    QTest::addColumn<QStringList>("arguments");
    const QStringList game{QStringLiteral("-game"), QStringLiteral("cstrike")};

    QTest::newRow("plain") << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
                                     QStringLiteral(""), Qt::Unchecked)
                           << game + QStringList{QStringLiteral("-port"),       QStringLiteral("27015"),
                                                 QStringLiteral("+maxplayers"), QStringLiteral("10"),
                                                 QStringLiteral("+map"),        QStringLiteral("m1")};
    QTest::newRow("LAN checked, heap size")
        << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
                  QStringLiteral("15000000"), Qt::Checked)
        << game + QStringList{QStringLiteral("-port"),       QStringLiteral("27015"),
                              QStringLiteral("+maxplayers"), QStringLiteral("10"),
                              QStringLiteral("+map"),        QStringLiteral("m1"),
                              QStringLiteral("+sv_lan"),     QStringLiteral("1"),
                              QStringLiteral("-heapsize"),   QStringLiteral("15000000")};
    // PartiallyChecked counts as unchecked for the direct call, unlike the ServerDoc call.
    QTest::newRow("LAN grayed: no switch")
        << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"), QStringLiteral(""),
                  Qt::PartiallyChecked)
        << game + QStringList{QStringLiteral("-port"), QStringLiteral("27015"), QStringLiteral("+maxplayers"),
                              QStringLiteral("10"),    QStringLiteral("+map"),  QStringLiteral("m1")};
    // Empty values are left out but their keywords stay, so "-port" is followed directly by
    // "+maxplayers".
    QTest::newRow("empty port and players keep their keywords")
        << values(QStringLiteral(""), QStringLiteral(""), QStringLiteral("m1"), QStringLiteral(""),
                  Qt::Unchecked)
        << game + QStringList{QStringLiteral("-port"), QStringLiteral("+maxplayers"), QStringLiteral("+map"),
                              QStringLiteral("m1")};
    // A map of one blank is neither trimmed nor dropped.
    QTest::newRow("a one-blank map is a map")
        << values(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(" "), QStringLiteral(""),
                  Qt::Unchecked)
        << game + QStringList{QStringLiteral("-port"), QStringLiteral("1"),    QStringLiteral("+maxplayers"),
                              QStringLiteral("2"),     QStringLiteral("+map"), QStringLiteral(" ")};
    // Blanks, semicolons and $( ) inside a field never split it: each value is one argument,
    // passed on as text.
    QTest::newRow("each field stays one argument")
        << values(QStringLiteral("27015 -insecure"), QStringLiteral("8; rm -rf x"),
                  QStringLiteral("de dust $(id)"), QStringLiteral("1 2"), Qt::Unchecked)
        << game + QStringList{QStringLiteral("-port"),       QStringLiteral("27015 -insecure"),
                              QStringLiteral("+maxplayers"), QStringLiteral("8; rm -rf x"),
                              QStringLiteral("+map"),        QStringLiteral("de dust $(id)"),
                              QStringLiteral("-heapsize"),   QStringLiteral("1 2")};
}

void tst_CommandLine::direct() {
    QFETCH(ServerLaunchValues, values);
    QFETCH(QStringList, arguments);
    const ProgramCall call = directServerCall(values);
    // The program path uses native separators, while the working folder is compared as given, with
    // forward slashes.
    QCOMPARE(call.program, inFolder(halfLife, QStringLiteral("hlds.exe")));
    QCOMPARE(call.arguments, arguments);
    QCOMPARE(call.workingDir, halfLife);
}

// Through ServerDoc the first argument is the hlds.exe path; +sv_lan 1 comes before -game, and any
// other state than Unchecked counts as LAN.
void tst_CommandLine::serverDoc_data() {
    QTest::addColumn<ServerLaunchValues>("values");
    QTest::addColumn<QStringList>("arguments");
    const QStringList server{inFolder(halfLife, QStringLiteral("hlds.exe"))};
    const QStringList lan{QStringLiteral("+sv_lan"), QStringLiteral("1")};
    const QStringList rest{QStringLiteral("-game"), QStringLiteral("cstrike"),     QStringLiteral("-port"),
                           QStringLiteral("27015"), QStringLiteral("+maxplayers"), QStringLiteral("10"),
                           QStringLiteral("+map"),  QStringLiteral("m1")};

    QTest::newRow("LAN off") << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
                                       QStringLiteral(""), Qt::Unchecked)
                             << server + rest;
    QTest::newRow("LAN checked, before -game")
        << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"), QStringLiteral(""),
                  Qt::Checked)
        << server + lan + rest;
    QTest::newRow("LAN grayed counts")
        << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"), QStringLiteral(""),
                  Qt::PartiallyChecked)
        << server + lan + rest;
    // A heap size of 15000000 is dropped: the ServerDoc call never carries -heapsize.
    QTest::newRow("never a heap size")
        << values(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
                  QStringLiteral("15000000"), Qt::Unchecked)
        << server + rest;
    // As in the direct call, an empty port keeps its -port keyword.
    QTest::newRow("empty port") << values(QStringLiteral(""), QStringLiteral("10"), QStringLiteral("m1"),
                                          QStringLiteral(""), Qt::Unchecked)
                                << server +
                                       QStringList{QStringLiteral("-game"), QStringLiteral("cstrike"),
                                                   QStringLiteral("-port"), QStringLiteral("+maxplayers"),
                                                   QStringLiteral("10"),    QStringLiteral("+map"),
                                                   QStringLiteral("m1")};
}

void tst_CommandLine::serverDoc() {
    QFETCH(ServerLaunchValues, values);
    QFETCH(QStringList, arguments);
    const ProgramCall call = serverDocCall(values);
    QCOMPARE(call.program, inFolder(serverDocFolder, QStringLiteral("serverdoc.exe")));
    QCOMPARE(call.arguments, arguments);
    QVERIFY(call.workingDir.isEmpty()); // ServerDoc starts where the launcher is
}

// Runs with a QCoreApplication: these tests need no GUI.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
