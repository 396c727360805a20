// The server's command line as program + argument list, direct and through ServerDoc.
#include "core/process/CommandLine.h"

#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(tw::ServerLaunchValues)

using namespace tw;

namespace {

const QString halfLife = QStringLiteral("/srv/Half Life");
const QString serverDocFolder = QStringLiteral("/opt/Server Doc");

QString inFolder(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

ServerLaunchValues values(const QString& port, const QString& players, const QString& map,
                          const QString& heap, Qt::CheckState lan) {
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

void tst_CommandLine::direct_data() {
    QTest::addColumn<ServerLaunchValues>("values");
    QTest::addColumn<QStringList>("arguments");
    const QStringList game{"-game", "cstrike"};

    QTest::newRow("plain") << values("27015", "10", "m1", "", Qt::Unchecked)
                           << game + QStringList{"-port", "27015", "+maxplayers", "10", "+map", "m1"};
    QTest::newRow("LAN checked, heap size")
        << values("27015", "10", "m1", "15000000", Qt::Checked)
        << game + QStringList{"-port", "27015",   "+maxplayers", "10",        "+map",
                              "m1",    "+sv_lan", "1",           "-heapsize", "15000000"};
    QTest::newRow("LAN grayed: no switch")
        << values("27015", "10", "m1", "", Qt::PartiallyChecked)
        << game + QStringList{"-port", "27015", "+maxplayers", "10", "+map", "m1"};
    QTest::newRow("empty port and players keep their keywords")
        << values("", "", "m1", "", Qt::Unchecked)
        << game + QStringList{"-port", "+maxplayers", "+map", "m1"};
    QTest::newRow("a one-blank map is a map")
        << values("1", "2", " ", "", Qt::Unchecked)
        << game + QStringList{"-port", "1", "+maxplayers", "2", "+map", " "};
    QTest::newRow("each field stays one argument")
        << values("27015 -insecure", "8; rm -rf x", "de dust $(id)", "1 2", Qt::Unchecked)
        << game + QStringList{"-port", "27015 -insecure", "+maxplayers", "8; rm -rf x",
                              "+map",  "de dust $(id)",   "-heapsize",   "1 2"};
}

void tst_CommandLine::direct() {
    QFETCH(ServerLaunchValues, values);
    QFETCH(QStringList, arguments);
    const ProgramCall call = directServerCall(values);
    QCOMPARE(call.program, inFolder(halfLife, "hlds.exe"));
    QCOMPARE(call.arguments, arguments);
    QCOMPARE(call.workingDir, halfLife);
}

void tst_CommandLine::serverDoc_data() {
    QTest::addColumn<ServerLaunchValues>("values");
    QTest::addColumn<QStringList>("arguments");
    const QStringList server{inFolder(halfLife, "hlds.exe")};
    const QStringList lan{"+sv_lan", "1"};
    const QStringList rest{"-game", "cstrike", "-port", "27015", "+maxplayers", "10", "+map", "m1"};

    QTest::newRow("LAN off") << values("27015", "10", "m1", "", Qt::Unchecked) << server + rest;
    QTest::newRow("LAN checked, before -game")
        << values("27015", "10", "m1", "", Qt::Checked) << server + lan + rest;
    QTest::newRow("LAN grayed counts")
        << values("27015", "10", "m1", "", Qt::PartiallyChecked) << server + lan + rest;
    QTest::newRow("never a heap size")
        << values("27015", "10", "m1", "15000000", Qt::Unchecked) << server + rest;
    QTest::newRow("empty port") << values("", "10", "m1", "", Qt::Unchecked)
                                << server + QStringList{"-game", "cstrike", "-port", "+maxplayers",
                                                        "10",    "+map",    "m1"};
}

void tst_CommandLine::serverDoc() {
    QFETCH(ServerLaunchValues, values);
    QFETCH(QStringList, arguments);
    const ProgramCall call = serverDocCall(values);
    QCOMPARE(call.program, inFolder(serverDocFolder, "serverdoc.exe"));
    QCOMPARE(call.arguments, arguments);
    QVERIFY(call.workingDir.isEmpty()); // ServerDoc starts where the launcher is
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
